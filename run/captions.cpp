#include "run/captions.h"

#include <cstdio>

#include "platform/engine.h"
#include "run/rank.h"
#include "run/run_controller.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

// ---- Time_text ----

const gp::Surface<Time_text> Time_text::kSurface{
    gp::required("text", &Time_text::text),
};

std::string Time_text::number(float num) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", (double)num);
    return buf;
}

void Time_text::Naiyou(float num) {
    if (text) text->SetText("<color=#ffb8d1>＋" + number(num) + "sec</color>");
}

void Time_text::Naiyou_(float num) {
    if (text) text->SetText("<color=#bcf6ff>－" + number(num) + "sec</color>");
}

// ---- GameHukidasi ----

const gp::Surface<GameHukidasi> GameHukidasi::kSurface{
    gp::required("rank_hukidasi", &GameHukidasi::rank_hukidasi),
    gp::method("Hukidasi", &GameHukidasi::Hukidasi),
};

void GameHukidasi::Start() { Htext = rank_hukidasi ? rank_hukidasi->get<gp::Label>() : nullptr; }

void GameHukidasi::Hukidasi() {
    GameManager* gm = GameManager::Instance();
    if (!Htext || !gm) return;
    Htext->SetText(std::string("ランク") + rankLetter(gm->Score));
}

// ---- RunCaption ----

const gp::Surface<RunCaption> RunCaption::kSurface{
    gp::choice("caption", &RunCaption::caption,
               {{"timeup", Caption::TimeUp}, {"lineend", Caption::LineEnd}, {"allclear", Caption::AllClear},
                {"modename", Caption::ModeName}, {"gamestart", Caption::GameStart}, {"rope", Caption::Rope}}),
};

std::string RunCaption::text(Caption caption, int sub, int mode) {
    static constexpr LanguageRow timeup{"タイムアップ！", "Time's up!", "時間到！", "时间到！", "타임 업!"};
    static constexpr LanguageRow lineend{"あふれた！", "Overflow!", "滿出來了！", "满出来了！", "넘쳤다!"};
    static constexpr LanguageRow allclear{"全消し！", "All clear!", "全部消除！", "全部消除！", "올 클리어!"};
    // As the run's rope captions say it (its scene data, Image_aut_sub).
    static constexpr LanguageRow rope{"この縄を越えたらアウト！", "Cross this rope and it's over!", "越過這條繩子就出局！",
                                      "越过这条绳子就出局！", "이 줄을 넘으면 아웃!"};
    if (!validLanguage(sub)) return {};
    switch (caption) {
        case Caption::TimeUp: return timeup[(size_t)sub];
        case Caption::LineEnd: return lineend[(size_t)sub];
        case Caption::AllClear: return allclear[(size_t)sub];
        case Caption::ModeName: return Game_mode::modeName(mode, sub);
        case Caption::GameStart: return Game_mode::startLabel(sub);
        case Caption::Rope: return rope[(size_t)sub];
        case Caption::None: break;
    }
    return {};
}

void RunCaption::OnEnable() {
    GameManager* gm = GameManager::Instance();
    auto* label = gameObject->get<gp::Label>();
    if (!gm || !label) return;
    std::string t = text(caption, gm->sub, gm->mode);
    if (t.empty()) return;
    label->SetText(t);
    if (Game_mode_2* texts = Game_mode_2::Instance()) label->font = texts->font(gm->sub);
}

}  // namespace grimpaw
