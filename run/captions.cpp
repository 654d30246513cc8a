/*
 * Builds the texts the run shows over itself: signed amounts of seconds, and captions picked from
 * per-language tables. The caption lookup is static and needs no object; OnEnable feeds it the
 * manager's language and mode and writes the result to the label on its own object. An empty
 * result means the label is left alone.
 */
#include "run/captions.h"

#include <cstdio>

#include "platform/core/engine.h"
#include "run/run_controller.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/rank.h"
#include "state/shared_texts.h"

namespace grimpaw {

// ---- SecondsLabel ----

const gp::Surface<SecondsLabel> SecondsLabel::kSurface{
    gp::required("text", &SecondsLabel::text),
};

// Seven significant digits hide float noise and %g drops trailing zeros: 0.6f widens to about
// 0.60000002 and prints as 0.6, and 1.0f prints as 1. The callers put the sign in front, so they
// expect a positive amount; a loss of 1 is passed as 1, not -1.
std::string SecondsLabel::number(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", (double)seconds);
    return buf;
}

void SecondsLabel::showGain(float seconds) {
    if (text) text->SetText("<color=#ffb8d1>＋" + number(seconds) + "sec</color>");
}

void SecondsLabel::showLoss(float seconds) {
    if (text) text->SetText("<color=#bcf6ff>－" + number(seconds) + "sec</color>");
}

// ---- RankBubble ----

const gp::Surface<RankBubble> RankBubble::kSurface{
    gp::required("rank_hukidasi", &RankBubble::bubble),
};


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
    // As the run's rope captions say it (its scene data, lineCaptions).
    static constexpr LanguageRow rope{"この縄を越えたらアウト！", "Cross this rope and it's over!", "越過這條繩子就出局！",
                                      "越过这条绳子就出局！", "이 줄을 넘으면 아웃!"};
    // Must come before the tables are read: the cast to size_t would turn a negative language into
    // a huge index.
    if (!validLanguage(sub)) return {};
    switch (caption) {
        case Caption::TimeUp: return timeup[(size_t)sub];
        case Caption::LineEnd: return lineend[(size_t)sub];
        case Caption::AllClear: return allclear[(size_t)sub];
        case Caption::ModeName: return RunController::modeName(mode, sub);
        case Caption::GameStart: return RunController::startLabel(sub);
        case Caption::Rope: return rope[(size_t)sub];
        case Caption::None: break;
    }
    return {};
}

void RunCaption::OnEnable() {
    GameManager* gm = GameManager::instance();
    auto* label = gameObject->get<gp::Label>();
    if (!gm || !label) return;
    std::string t = text(caption, gm->language, gm->mode);
    // Returns before the font is touched too, so a label without a caption keeps both its text and
    // its font.
    if (t.empty()) return;
    label->SetText(t);
    if (SharedTexts* texts = SharedTexts::instance()) label->font = texts->font(gm->language);
}

}  // namespace grimpaw
