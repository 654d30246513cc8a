#include "results/clear.h"

#include <cmath>
#include <cstdio>

#include "ads/ad_sdk.h"
#include "ads/admob.h"
#include "platform/binder.h"
#include "platform/engine.h"
#include "ranking/score_board.h"
#include "replay/best_runs.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {

using Row = std::array<const char*, 5>;  // one text in the five languages, by language index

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

// Rank titles and comments, by ending number (0 C, 1 B, 2 A, 3 S).
constexpr std::array<Row, 4> kRankTitle{{
    {"ランクＣ\nGrimpaw 失敗", "Rank C\nMajor failure", "C評價\n失敗", "C评价\n失败", "랭크 C\n대실패"},
    {"ランクＢ\nGrimpaw 失敗", "Rank B\nFailure", "B評價\n失敗", "B评价\n失败", "랭크 B\n실패"},
    {"ランクＡ\nGrimpaw 成功", "Rank A\nSuccess!", "A評價\n成功", "A评价\n成功", "랭크 A\n성공"},
    {"ランクＳ\nGrimpaw 成功", "Rank S\nSuccess!", "S評價\n成功", "S评价\n成功", "랭크 S\n성공"},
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

// Badge tints of places 1 and 2; place 3 keeps the tint of the scene.
const gp::Color kFirstTint = gp::Color::rgba8(138, 10, 15, 255);
const gp::Color kSecondTint = gp::Color::rgba8(0, 85, 15, 255);

bool validSub(int sub) { return sub >= 0 && sub <= 4; }

void put(gp::Label* l, const char* s, const gp::FontRef& f) {
    if (!l) return;
    l->SetText(s);
    l->font = f;
}

void setFont(gp::Label* l, const gp::FontRef& f) {
    if (l) l->font = f;
}

gp::Label* labelOf(gp::GameObject* o) { return o ? o->get<gp::Label>() : nullptr; }

}  // namespace

// ---------------- Clear_sutill ----------------

void Clear_sutill::bind(gp::Binder& b) { b.asset("sutill", sutill); }

bool Clear_sutill::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"Change", [&](const gp::Arg& x) { Change(gp::argInt(x)); }}}) ||
           Component::call(m, a);
}

void Clear_sutill::Change(int n) {
    if (n < 0 || n >= (int)sutill.size()) return;
    if (auto* img = gameObject->get<gp::Image>()) img->sprite = sutill[(size_t)n];
}

// ---------------- Clear ----------------

void Clear::bind(gp::Binder& b) {
    b.ref("Game_mode_", Game_mode_, false);
    b.ref("GoogleAD", GoogleAD);
    b.ref("ModeBar", ModeBar);
    b.ref("ModeText", ModeText);
    b.ref("Text_Score", Text_Score);
    b.ref("Text_PlayTime", Text_PlayTime);
    b.ref("ScoreBar", ScoreBar);
    b.ref("BestTable", BestTable);
    b.ref("BestText", BestText);
    b.ref("Image", Image);
    b.ref("Hukidashi", Hukidashi);
    b.ref("Text", Text);
    b.ref("Come", Come);
    b.ref("timeText", timeText);
    b.ref("btn", btn);
    b.ref("ThisOB", ThisOB, false);
    b.ref("Ranking", Ranking);
    b.ref("Share", Share);
    b.ref("Ads", Ads);
    b.ref("BestTextTitle", BestTextTitle);
    b.ref("SystemBtn", SystemBtn);
}

bool Clear::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a,
                        {{"Table", [&](const gp::Arg&) { Table(); }},
                         {"HukidashiGo", [&](const gp::Arg&) { HukidashiGo(); }},
                         {"OnMaus", [&](const gp::Arg& x) { OnMaus(gp::argInt(x)); }},
                         {"OutMaus", [&](const gp::Arg& x) { OutMaus(gp::argInt(x)); }},
                         {"Click", [&](const gp::Arg& x) { Click(gp::argInt(x)); }},
                         {"Oping", [&](const gp::Arg&) { Oping(); }}}) ||
           Component::call(m, a);
}

std::string Clear::formatN0(long long v) {
    bool neg = v < 0;
    unsigned long long u = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    std::string digits = std::to_string(u), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return neg ? "-" + out : out;
}

std::string Clear::formatF1(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", (double)v);
    return buf;
}

int Clear::rankStill(int score) {
    if (score >= 20000) return 3;
    if (score >= 10000) return 2;
    if (score >= 5000) return 1;
    return 0;
}

gp::TweenPtr Clear::timer(float seconds, void (Clear::*fn)()) {
    // The timers are never cancelled; a timer that outlives the screen (a return to the title
    // before it fires) finds no screen and does nothing.
    uint64_t self = serial();
    doTween = gp::E().tweens->delayedCall(seconds, [self, fn] {
        if (auto* me = static_cast<Clear*>(gp::E().liveComponent(self))) (me->*fn)();
    });
    return doTween;
}

void Clear::labels(int sub) {
    if (!validSub(sub)) return;
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!texts) return;
    const gp::FontRef& f = texts->font(sub);
    put(BestTextTitle, kBestTextTitle[(size_t)sub], f);
    for (size_t i = 0; i < 3; ++i) put(SystemBtn[i], kSystemBtn[i][(size_t)sub], f);
    put(Share, kShareHint[(size_t)sub], f);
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
    uint64_t self = serial();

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
    // The count-ups reach the screen through its serial, so they stop quietly with it.
    auto me = [self] { return static_cast<Clear*>(gp::E().liveComponent(self)); };
    tw.toInt([me] { return me() ? me()->sc : 0; }, [me](int v) { if (me()) me()->sc = v; }, gm->Score, 1.f)
        ->onUpdate([me] {
            if (auto* l = me() ? labelOf(me()->Text_Score) : nullptr) l->SetText(formatN0(me()->sc));
        });
    tw.to([me] { return me() ? me()->pt : 0.f; }, [me](float v) { if (me()) me()->pt = v; }, gm->play_time, 1.f)
        ->onUpdate([me] {
            if (auto* l = me() ? labelOf(me()->Text_PlayTime) : nullptr) l->SetText(formatF1(me()->pt) + "sec");
        });

    // 6. File the score among the mode's best three and show the place.
    place = gm->InsertBestScore(gm->Score);
    if (place >= 1 && place <= 3) {
        if (validSub(sub) && texts) put(BestText, kPlace[(size_t)place - 1][(size_t)sub], texts->font(sub));
        auto* badge = BestTable ? BestTable->get<gp::Image>() : nullptr;
        if (badge && place == 1) badge->color = kFirstTint;
        if (badge && place == 2) badge->color = kSecondTint;
        timer(1.f, &Clear::Table);
        if (place == 1) {
            // The run itself is kept with its best score (the save below commits both), and
            // goes to the score board with it.
            if (gp::E().store) keepBestRun(*gp::E().store, gm->mode, gm->Score);
            RegisterHighScore(gm->mode, gm->play_name, gm->Score);
        }
    }

    // 7. Keep the table.
    gm->SaveScore();

    // 8. The curse mode's dark dressing takes white texts.
    if (gm->mode == 3) {
        if (Come) Come->color = gp::Color{1, 1, 1, 1};
        if (timeText) timeText->color = gp::Color{1, 1, 1, 1};
    }

    // 9. Rank, ending unlock and its still.
    still = rankStill(gm->Score);
    gm->SaveGameData_Still(still);
    if (Image)
        if (auto* picture = Image->get<Clear_sutill>()) picture->Change(still);

    // 10. Rank title and comment.
    if (validSub(sub)) {
        if (Text) Text->SetText(kRankTitle[(size_t)still][(size_t)sub]);
        if (Come) Come->SetText(kRankComment[(size_t)still][(size_t)sub]);
    }

    // 11. The speech bubble comes a second later.
    timer(1.f, &Clear::HukidashiGo);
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
            // Return: a video comes one time in ten, and at the latest on the eleventh return
            // since the last one.
            leaving_ = true;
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
