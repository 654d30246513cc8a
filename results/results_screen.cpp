#include "results/results_screen.h"

#include <cmath>
#include <cstdio>

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "ads/video_ad_panel.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/render/text_layout.h"
#include "ranking/score_board.h"
#include "replay/best_runs.h"
#include "replay/recorder.h"
#include "replay/replay_watch.h"
#include "results/share_card.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/main_scene.h"
#include "state/number_format.h"
#include "state/rank.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {

using Row = LanguageRow;

constexpr Row kNewBestTitle{"自己ベスト更新", "Best score", "個人高分更新", "个人高分更新", "자기 베스트 업데이트"};
constexpr std::array<Row, 3> kButtonLabels{{
    {"もどる", "Return", "返回", "返回", "돌아가기"},
    {"ランキング", "Ranking", "排行榜", "排行榜", "랭킹"},
    {"ツイート", "Tweet", "Twitter", "Twitter", "트위터"},
}};
constexpr Row kShareHint{"シェアで\nおみくじ！", "Fortune\ntelling\n& posts", "貢獻\n算命", "贡献\n算命", "게시물\n운세"};

// Place labels of the best-three badge, places 1 to 3.
constexpr std::array<Row, 3> kPlace{{
    {"1位", "No.1", "第一名", "第一名", "1위"},
    {"2位", "No.2", "第二名", "第二名", "2위"},
    {"3位", "No.3", "第三名", "第三名", "3위"},
}};

// Rank titles and comments, by ending number (the rank: 0 C, 1 B, 2 A, 3 S).
constexpr std::array<Row, 4> kRankTitle{{
    {"ランクＣ\nGrimpaw 失敗", "Rank C\nMajor failure", "C評價\n失敗", "C评价\n失败", "순위 C\n대실패"},
    {"ランクＢ\nGrimpaw 失敗", "Rank B\nFailure", "B評價\n失敗", "B评价\n失败", "순위 B\n실패"},
    {"ランクＡ\nGrimpaw 成功", "Rank A\nSuccess!", "A評價\n成功", "A评价\n成功", "순위 A\n성공"},
    {"ランクＳ\nGrimpaw 成功", "Rank S\nSuccess!", "S評價\n成功", "S评价\n成功", "순위 S\n성공"},
}};
constexpr std::array<Row, 4> kRankComment{{
    {"自分で集めたGrimpawに\nしっぺ返しを食らった！", "I was attacked by my own [Grimpaw].",
     "被自己收集的Grimpaw襲擊了！", "被自己收集的Grimpaw袭击了！", "자신이 모은 [Grimpaw]한테 공격을 당했다."},
    {"呪いが跳ね返され、\n自分が不幸な目にあった！", "The curse bounced back.\nAn unfortunate event happened to me!",
     "詛咒反彈，自己遭遇了不幸！", "诅咒反弹，自己遭遇了不幸！", "저주가 반사 자신이 불행하게 되었다."},
    {"やったぞ！\n呪った相手がドブに落ちた！", "The cursed opponent\nfell into the dirty mud!",
     "太好了！\n詛咒對象栽跟頭了！", "太好了！\n诅咒对象栽跟头了！", "기쁘다!\n저주하는 상대가 더러운 진흙에 빠졌다."},
    {"呪った相手を吸収し、\nこの世から抹消した！", "Absorbed the cursed opponent and removed it from this world!",
     "吸收詛咒對象，\n將其存在從這個世上抹去了！", "吸收诅咒对象，\n将其存在从这个世上抹去了！",
     "저주하는 상대를 흡수하고 제거했다!"},
}};

// The board label, by BestOnBoard::State (Sending to Refused); a refusal's reason follows its text.
constexpr std::array<Row, 5> kBoardState{{
    {"ランキングへ送信中…", "Sending to the board…", "正在傳送到排行榜…", "正在发送到排行榜…", "랭킹에 보내는 중…"},
    {"未送信：つながったら送ります", "Not sent yet: it goes once the board answers", "尚未傳送：連線後會傳送",
     "尚未发送：连线后会发送", "아직 못 보냄: 연결되면 보냅니다"},
    {"ランキングで確認中…", "Being checked by the board…", "排行榜確認中…", "排行榜确认中…", "랭킹에서 확인 중…"},
    {"ランキングに載りました！", "On the board!", "已登上排行榜！", "已登上排行榜！", "랭킹에 올랐습니다!"},
    {"ランキングに載せられません：", "The board refused it: ", "排行榜拒絕了：", "排行榜拒绝了：", "랭킹이 거절했습니다: "},
}};
constexpr Row kBoardListedOffline{"オフラインの記録に載りました", "Listed among the offline runs", "已列入離線紀錄",
                                  "已列入离线纪录", "오프라인 기록에 올랐습니다"};

// Badge tints of places 1 and 2; place 3 keeps the tint of the scene.
const gp::Color kFirstTint = gp::Color::rgba8(138, 10, 15, 255);
const gp::Color kSecondTint = gp::Color::rgba8(0, 85, 15, 255);

void setFont(gp::Label* l, const gp::FontRef& f) {
    if (l) l->font = f;
}

gp::Label* labelOf(gp::GameObject* o) { return o ? o->get<gp::Label>() : nullptr; }

// The ad panel's way back to the title, once its video closes (VideoAdPanel::handleShowResult).
[[maybe_unused]] const bool kReturnsAfterTheVideo = [] {
    VideoAdPanel::returnThroughResults = [](gp::GameObject& resultsPanel) {
        if (auto* screen = resultsPanel.get<ResultsScreen>()) screen->returnToTitle();
    };
    return true;
}();

}  // namespace

// ---------------- EndingStill ----------------

const gp::Surface<EndingStill> EndingStill::kSurface{
    gp::required("sutill", &EndingStill::stills),
};

void EndingStill::showEnding(int n) {
    if (n < 0 || n >= (int)stills.size()) return;
    if (auto* img = gameObject->get<gp::Image>()) img->sprite = stills[(size_t)n];
}

// ---------------- ResultsScreen ----------------

const gp::Surface<ResultsScreen> ResultsScreen::kSurface{
    gp::unusedReference("Game_mode_"),
    gp::required("GoogleAD", &ResultsScreen::bannerObject),
    gp::required("ModeBar", &ResultsScreen::modeBar),
    gp::required("ModeText", &ResultsScreen::modeText),
    gp::required("Text_Score", &ResultsScreen::scoreText),
    gp::required("Text_PlayTime", &ResultsScreen::playTimeText),
    gp::required("ScoreBar", &ResultsScreen::scoreBar),
    gp::required("BestTable", &ResultsScreen::placeBadge),
    gp::required("BestText", &ResultsScreen::placeText),
    gp::required("Image", &ResultsScreen::stillImage),
    gp::required("Hukidashi", &ResultsScreen::speechBubble),
    gp::required("Text", &ResultsScreen::rankTitle),
    gp::required("Come", &ResultsScreen::rankComment),
    gp::required("timeText", &ResultsScreen::timeText),
    gp::required("btn", &ResultsScreen::buttons),
    gp::unusedReference("ThisOB"),
    gp::required("Ranking", &ResultsScreen::rankingPanel),
    gp::required("Share", &ResultsScreen::shareHint),
    gp::required("Ads", &ResultsScreen::videoAdPanel),
    gp::required("BestTextTitle", &ResultsScreen::newBestTitle),
    gp::required("SystemBtn", &ResultsScreen::buttonLabels),
    gp::optional("BoardStatus", &ResultsScreen::boardStatus),
    gp::method("OnMaus", &ResultsScreen::hoverButton),
    gp::method("OutMaus", &ResultsScreen::unhoverButton),
    gp::method("Click", &ResultsScreen::pressButton),
    gp::method("Oping", &ResultsScreen::returnToTitle),
};

std::string ResultsScreen::formatPlayTime(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", (double)v);
    return buf;
}

void ResultsScreen::writeLabels(int language) {
    if (!validLanguage(language)) return;
    SharedTexts* texts = SharedTexts::instance();
    if (!texts) return;
    const gp::FontRef& f = texts->font(language);
    putText(newBestTitle, kNewBestTitle[(size_t)language], f);
    for (size_t i = 0; i < 3; ++i) putText(buttonLabels[i], kButtonLabels[i][(size_t)language], f);
    putText(shareHint, kShareHint[(size_t)language], f);
    setFont(rankTitle, f);
    setFont(rankComment, f);
    // The mode name keeps its scene font except in Japanese and Korean.
    if (language == 0) setFont(modeText, texts->japaneseFont);
    if (language == 4) setFont(modeText, texts->koreanFont);
}

void ResultsScreen::Start() {
    GameManager* gm = GameManager::instance();
    SharedTexts* texts = SharedTexts::instance();
    if (!gm) return;
    const int language = gm->language;
    auto& tw = *gp::E().tweens;

    // 1. The banner of this scene load.
    banner = bannerObject->get<BannerAd>();

    // 2, 3. Labels, fonts and the mode name.
    writeLabels(language);
    if (texts) texts->writeModeTextTo(modeText);

    // 4. The bars grow to full width.
    if (modeBar) tw.scaleX(modeBar, 1, 0.5f);
    if (scoreBar) tw.scaleX(scoreBar, 1, 1.5f);

    // 5. Count the score and the play time up from zero over one second.
    shownScore = 0;
    shownPlayTime = 0;
    // The count-ups reach the screen through a reference, so they stop quietly with it.
    gp::Ref<ResultsScreen> me(this);
    tw.toInt([me] { ResultsScreen* c = me.get(); return c ? c->shownScore : 0; }, [me](int v) { if (ResultsScreen* c = me.get()) c->shownScore = v; }, gm->score, 1.f)
        ->onUpdate([me] {
            if (ResultsScreen* c = me.get())
                if (auto* l = labelOf(c->scoreText)) l->SetText(withSeparators(c->shownScore));
        });
    tw.to([me] { ResultsScreen* c = me.get(); return c ? c->shownPlayTime : 0.f; }, [me](float v) { if (ResultsScreen* c = me.get()) c->shownPlayTime = v; }, gm->playTime, 1.f)
        ->onUpdate([me] {
            if (ResultsScreen* c = me.get())
                if (auto* l = labelOf(c->playTimeText)) l->SetText(formatPlayTime(c->shownPlayTime) + "sec");
        });

    // A replay played back shows its run's results and files nothing: no best, no board, no
    // ending unlocked, no save.
    const bool filing = !Replays::get().playing();

    // 6. File the score among the mode's best three and show the place.
    place = filing ? gm->insertBestScore(gm->score) : 0;
    if (place >= 1 && place <= 3) {
        if (validLanguage(language) && texts) putText(placeText, kPlace[(size_t)place - 1][(size_t)language], texts->font(language));
        auto* badge = placeBadge->get<gp::Image>();
        if (badge && place == 1) badge->color = kFirstTint;
        if (badge && place == 2) badge->color = kSecondTint;
        Invoke(&ResultsScreen::showPlaceBadge, 1.f);
        if (place == 1) {
            // The run itself is kept with its best score (the save below commits both), and
            // goes to the score board with it.
            if (gp::E().store) keepBestRun(*gp::E().store, gm->mode, gm->score);
            boardBest_ = registerHighScore(gm->mode, gm->playerName, gm->score);
        }
    }

    // 7. Keep the table.
    if (filing) gm->saveBestScores();

    // 8. The curse mode's dark dressing takes white texts.
    if (gm->mode == 3) {
        rankComment->color = gp::Color{1, 1, 1, 1};
        timeText->color = gp::Color{1, 1, 1, 1};
    }

    // 9. Rank, ending unlock and its still.
    still = static_cast<int>(rankFor(gm->score));
    if (filing) gm->saveEnding(still);
    if (auto* picture = stillImage->get<EndingStill>()) picture->showEnding(still);

    // 10. Rank title and comment.
    if (validLanguage(language)) {
        rankTitle->SetText(kRankTitle[(size_t)still][(size_t)language]);
        rankComment->SetText(kRankComment[(size_t)still][(size_t)language]);
    }

    // 11. The speech bubble comes a second later. The calls are never cancelled: one that
    // outlives the screen (a return to the title before it fires) does nothing.
    Invoke(&ResultsScreen::showSpeechBubble, 1.f);
}

std::string ResultsScreen::boardStatusText(int state, bool offline, const std::string& reason, int language) {
    using S = BestOnBoard::State;
    if (!validLanguage(language) || state < (int)S::Sending || state > (int)S::Refused) return {};
    if (state == (int)S::Listed && offline) return kBoardListedOffline[(size_t)language];
    std::string text = kBoardState[(size_t)(state - (int)S::Sending)][(size_t)language];
    return state == (int)S::Refused ? text + gp::text::literalText(reason) : text;
}

void ResultsScreen::Update() {
    if (!boardBest_ || !boardStatus) return;
    ScoreBoard* board = ScoreBoard::instance();
    if (!board || board->newest.serial != boardBest_) return;
    board->watchedAt = gp::E().clock.time;  // the results are up: the board's check is followed
    GameManager* gm = GameManager::instance();
    const BestOnBoard& b = board->newest;
    std::string text = boardStatusText((int)b.state, b.offline, b.reason, gm ? gm->language : 1);
    if (text == boardShown_) return;
    boardShown_ = text;
    SharedTexts* texts = SharedTexts::instance();
    putText(boardStatus, text, texts && gm ? texts->font(gm->language) : boardStatus->font);
}

void ResultsScreen::showPlaceBadge() {
    if (placeBadge) gp::E().tweens->scale(placeBadge, gp::Vec3{1, 1, 0}, 0.5f);
}

void ResultsScreen::showSpeechBubble() {
    speechBubble->SetActive(true);
}

void ResultsScreen::hoverButton(int n) {
    if (n < 0 || n >= (int)buttons.size() || !buttons[(size_t)n]) return;
    gp::E().tweens->scale(buttons[(size_t)n], gp::Vec3{0.8f, 0.8f, 0}, 0.5f)->setEase(gp::Ease::OutElastic);
}

void ResultsScreen::unhoverButton(int n) {
    if (n < 0 || n >= (int)buttons.size() || !buttons[(size_t)n]) return;
    gp::E().tweens->scale(buttons[(size_t)n], gp::Vec3{0.7f, 0.7f, 0}, 0.5f)->setEase(gp::Ease::OutElastic);
}

void ResultsScreen::pressButton(int n) {
    GameManager* gm = GameManager::instance();
    if (!gm || leaving_) return;
    switch (n) {
        case 0: {
            leaving_ = true;
            // A replay's results go back to where it was watched from, with no video.
            if (watchingReplay()) {
                leaveReplay();
                break;
            }
            // Return: a video comes one time in ten, and at the latest on the eleventh return
            // since the last one.
            if (!ads::adsEnabled()) {
                returnToTitle();
                break;
            }
            gm->returnsSinceAd += 1;
            gm->saveReturnsSinceAd();
            if (gm->returnsSinceAd <= 10 && gp::E().random.range(0, 10) != 0) {
                returnToTitle();
            } else {
                videoAdPanel->SetActive(true);
                gm->returnsSinceAd = 0;
                gm->saveReturnsSinceAd();
            }
            break;
        }
        case 1: {
            if (banner) banner->showBanner();
            rankingPanel->SetActive(true);
            if (SharedTexts* texts = SharedTexts::instance()) {
                texts->writeRankingHeading();
                texts->writeRankingCaption(1, 2);
                texts->writeRankingCaption(2, 3);
                texts->writeRankingCaption(3, 4);
                texts->writeRankingCaption(4, 5);
                texts->writeRankingCaption(5, 6);
            }
            break;
        }
        case 2:
            openShareCard(*gm);
            break;
        default:
            break;
    }
}

void ResultsScreen::returnToTitle() {
    if (banner) banner->showBanner();
    reloadMainScene();
}

}  // namespace grimpaw
