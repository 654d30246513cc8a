#include "results/results_screen.h"

#include <cmath>
#include <cstdio>

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "platform/engine.h"
#include "platform/ref.h"
#include "platform/text_layout.h"
#include "ranking/score_board.h"
#include "replay/best_runs.h"
#include "replay/recorder.h"
#include "replay/replay_watch.h"
#include "run/number_format.h"
#include "run/rank.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {

using Row = LanguageRow;

constexpr Row kBestTextTitle{"自己ベスト更新", "Best score", "個人高分更新", "个人高分更新", "자기 베스트 업데이트"};
constexpr std::array<Row, 3> kSystemBtn{{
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

}  // namespace

// ---------------- Clear_sutill ----------------

const gp::Surface<Clear_sutill> Clear_sutill::kSurface{
    gp::required("sutill", &Clear_sutill::sutill),
    gp::method("Change", &Clear_sutill::Change),
};

void Clear_sutill::Change(int n) {
    if (n < 0 || n >= (int)sutill.size()) return;
    if (auto* img = gameObject->get<gp::Image>()) img->sprite = sutill[(size_t)n];
}

// ---------------- Clear ----------------

const gp::Surface<Clear> Clear::kSurface{
    gp::optional("Game_mode_", &Clear::Game_mode_),
    gp::required("GoogleAD", &Clear::GoogleAD),
    gp::required("ModeBar", &Clear::ModeBar),
    gp::required("ModeText", &Clear::ModeText),
    gp::required("Text_Score", &Clear::Text_Score),
    gp::required("Text_PlayTime", &Clear::Text_PlayTime),
    gp::required("ScoreBar", &Clear::ScoreBar),
    gp::required("BestTable", &Clear::BestTable),
    gp::required("BestText", &Clear::BestText),
    gp::required("Image", &Clear::Image),
    gp::required("Hukidashi", &Clear::Hukidashi),
    gp::required("Text", &Clear::Text),
    gp::required("Come", &Clear::Come),
    gp::required("timeText", &Clear::timeText),
    gp::required("btn", &Clear::btn),
    gp::optional("ThisOB", &Clear::ThisOB),
    gp::required("Ranking", &Clear::Ranking),
    gp::required("Share", &Clear::Share),
    gp::required("Ads", &Clear::Ads),
    gp::required("BestTextTitle", &Clear::BestTextTitle),
    gp::required("SystemBtn", &Clear::SystemBtn),
    gp::optional("BoardStatus", &Clear::BoardStatus),
    gp::method("Table", &Clear::Table),
    gp::method("HukidashiGo", &Clear::HukidashiGo),
    gp::method("OnMaus", &Clear::OnMaus),
    gp::method("OutMaus", &Clear::OutMaus),
    gp::method("Click", &Clear::Click),
    gp::method("Oping", &Clear::Oping),
};

std::string Clear::formatF1(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", (double)v);
    return buf;
}

void Clear::labels(int sub) {
    if (!validLanguage(sub)) return;
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!texts) return;
    const gp::FontRef& f = texts->font(sub);
    putText(BestTextTitle, kBestTextTitle[(size_t)sub], f);
    for (size_t i = 0; i < 3; ++i) putText(SystemBtn[i], kSystemBtn[i][(size_t)sub], f);
    putText(Share, kShareHint[(size_t)sub], f);
    setFont(Text, f);
    setFont(Come, f);
    // The mode name keeps its scene font except in Japanese and Korean.
    if (sub == 0) setFont(ModeText, texts->jp_font);
    if (sub == 4) setFont(ModeText, texts->ko_font);
}

void Clear::Start() {
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!gm) return;
    const int sub = gm->sub;
    auto& tw = *gp::E().tweens;

    // 1. The banner of this scene load.
    CashGoogle = GoogleAD ? GoogleAD->get<AdMob>() : nullptr;

    // 2, 3. Labels, fonts and the mode name.
    labels(sub);
    if (texts) texts->Get_ModeTextSTR(ModeText);

    // 4. The bars grow to full width.
    if (ModeBar) tw.scaleX(ModeBar, 1, 0.5f);
    if (ScoreBar) tw.scaleX(ScoreBar, 1, 1.5f);

    // 5. Count the score and the play time up from zero over one second.
    sc = 0;
    pt = 0;
    // The count-ups reach the screen through a reference, so they stop quietly with it.
    gp::Ref<Clear> me(this);
    tw.toInt([me] { Clear* c = me.get(); return c ? c->sc : 0; }, [me](int v) { if (Clear* c = me.get()) c->sc = v; }, gm->Score, 1.f)
        ->onUpdate([me] {
            if (Clear* c = me.get())
                if (auto* l = labelOf(c->Text_Score)) l->SetText(withSeparators(c->sc));
        });
    tw.to([me] { Clear* c = me.get(); return c ? c->pt : 0.f; }, [me](float v) { if (Clear* c = me.get()) c->pt = v; }, gm->play_time, 1.f)
        ->onUpdate([me] {
            if (Clear* c = me.get())
                if (auto* l = labelOf(c->Text_PlayTime)) l->SetText(formatF1(c->pt) + "sec");
        });

    // A replay played back shows its run's results and files nothing: no best, no board, no
    // ending unlocked, no save.
    const bool filing = !Replays::get().playing();

    // 6. File the score among the mode's best three and show the place.
    place = filing ? gm->InsertBestScore(gm->Score) : 0;
    if (place >= 1 && place <= 3) {
        if (validLanguage(sub) && texts) putText(BestText, kPlace[(size_t)place - 1][(size_t)sub], texts->font(sub));
        auto* badge = BestTable ? BestTable->get<gp::Image>() : nullptr;
        if (badge && place == 1) badge->color = kFirstTint;
        if (badge && place == 2) badge->color = kSecondTint;
        gp::callLater(this, 1.f, &Clear::Table);
        if (place == 1) {
            // The run itself is kept with its best score (the save below commits both), and
            // goes to the score board with it.
            if (gp::E().store) keepBestRun(*gp::E().store, gm->mode, gm->Score);
            boardBest_ = RegisterHighScore(gm->mode, gm->play_name, gm->Score);
        }
    }

    // 7. Keep the table.
    if (filing) gm->SaveScore();

    // 8. The curse mode's dark dressing takes white texts.
    if (gm->mode == 3) {
        if (Come) Come->color = gp::Color{1, 1, 1, 1};
        if (timeText) timeText->color = gp::Color{1, 1, 1, 1};
    }

    // 9. Rank, ending unlock and its still.
    still = static_cast<int>(rankFor(gm->Score));
    if (filing) gm->SaveGameData_Still(still);
    if (Image)
        if (auto* picture = Image->get<Clear_sutill>()) picture->Change(still);

    // 10. Rank title and comment.
    if (validLanguage(sub)) {
        if (Text) Text->SetText(kRankTitle[(size_t)still][(size_t)sub]);
        if (Come) Come->SetText(kRankComment[(size_t)still][(size_t)sub]);
    }

    // 11. The speech bubble comes a second later. The timers are never cancelled: one that
    // outlives the screen (a return to the title before it fires) does nothing.
    gp::callLater(this, 1.f, &Clear::HukidashiGo);
}

std::string Clear::boardStatusText(int state, bool offline, const std::string& reason, int sub) {
    using S = BestOnBoard::State;
    if (!validLanguage(sub) || state < (int)S::Sending || state > (int)S::Refused) return {};
    if (state == (int)S::Listed && offline) return kBoardListedOffline[(size_t)sub];
    std::string text = kBoardState[(size_t)(state - (int)S::Sending)][(size_t)sub];
    return state == (int)S::Refused ? text + gp::text::literalText(reason) : text;
}

void Clear::Update() {
    if (!boardBest_ || !BoardStatus) return;
    ScoreBoard* board = ScoreBoard::Instance();
    if (!board || board->newest.serial != boardBest_) return;
    board->watchedAt = gp::E().clock.time;  // the results are up: the board's check is followed
    GameManager* gm = GameManager::Instance();
    const BestOnBoard& b = board->newest;
    std::string text = boardStatusText((int)b.state, b.offline, b.reason, gm ? gm->sub : 1);
    if (text == boardShown_) return;
    boardShown_ = text;
    Game_mode_2* texts = Game_mode_2::Instance();
    putText(BoardStatus, text, texts && gm ? texts->font(gm->sub) : BoardStatus->font);
}

void Clear::Table() {
    if (BestTable) gp::E().tweens->scale(BestTable, gp::Vec3{1, 1, 0}, 0.5f);
}

void Clear::HukidashiGo() {
    if (Hukidashi) Hukidashi->SetActive(true);
}

void Clear::OnMaus(int n) {
    if (n < 0 || n >= (int)btn.size() || !btn[(size_t)n]) return;
    gp::E().tweens->scale(btn[(size_t)n], gp::Vec3{0.8f, 0.8f, 0}, 0.5f)->setEase(gp::Ease::OutElastic);
}

void Clear::OutMaus(int n) {
    if (n < 0 || n >= (int)btn.size() || !btn[(size_t)n]) return;
    gp::E().tweens->scale(btn[(size_t)n], gp::Vec3{0.7f, 0.7f, 0}, 0.5f)->setEase(gp::Ease::OutElastic);
}

void Clear::Click(int n) {
    GameManager* gm = GameManager::Instance();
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
                Oping();
                break;
            }
            gm->ads += 1;
            gm->SaveGameData_Ads();
            if (gm->ads <= 10 && gp::E().random.range(0, 10) != 0) {
                Oping();
            } else {
                if (Ads) Ads->SetActive(true);
                gm->ads = 0;
                gm->SaveGameData_Ads();
            }
            break;
        }
        case 1: {
            if (CashGoogle) CashGoogle->BannerView();
            if (Ranking) Ranking->SetActive(true);
            if (Game_mode_2* texts = Game_mode_2::Instance()) {
                texts->RankingTitlle_top();
                texts->RankingTitlle(1, 2);
                texts->RankingTitlle(2, 3);
                texts->RankingTitlle(3, 4);
                texts->RankingTitlle(4, 5);
                texts->RankingTitlle(5, 6);
            }
            break;
        }
        case 2:
            gm->Call();
            break;
        default:
            break;
    }
}

void Clear::Oping() {
    if (CashGoogle) CashGoogle->BannerView();
    ReloadMainScene();
}

void Clear::ReloadMainScene() {
    // Reload the main scene from its data: every panel and unsaved field starts afresh and the
    // title is on show again.
    gp::Scene* s = gp::E().activeScene();
    gp::E().loadScene(s && !s->name.empty() ? s->name : std::string("Game"));
}

}  // namespace grimpaw
