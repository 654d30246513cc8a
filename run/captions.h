// The run's captions: the floating seconds label, the rank bubble's Japanese rank, and the
// captions of the run's own displays (time-up, line end, all-clear).
#pragma once
#include <string>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

// The floating label that shows seconds gained or lost.
class SecondsLabel : public gp::ComponentT<SecondsLabel> {
public:
    static constexpr const char* kTypeName = "Time_text";
    gp::Label* text = nullptr;
    static const gp::Surface<SecondsLabel> kSurface;
    void showGain(float seconds);   // gained: pink "＋0.6sec"
    void showLoss(float seconds);  // lost: blue "－1sec"
    // num in the general format of up to seven significant digits (0.3, 0.9, 1.5, 1).
    static std::string number(float seconds);
};

// The speech bubble beside the run's rank: scene data names it; the run controller writes its label.
class RankBubble : public gp::ComponentT<RankBubble> {
public:
    static constexpr const char* kTypeName = "GameHukidasi";
    gp::GameObject* bubble = nullptr;
    static const gp::Surface<RankBubble> kSurface;
};

// A caption of one of the run's displays, written in the player's language (with its font) each
// time the display is shown. Scene data names the caption: "timeup", "lineend" or "allclear".
class RunCaption : public gp::ComponentT<RunCaption> {
public:
    static constexpr const char* kTypeName = "RunCaption";
    // None: the label is left as it is. ModeName, GameStart and Rope are the run's own texts (the
    // mode's name, the rank bubble's first words, the rope's warning) for pictures of the run
    // outside it, such as the tutorial's.
    enum class Caption { None, TimeUp, LineEnd, AllClear, ModeName, GameStart, Rope };
    Caption caption = Caption::None;
    static const gp::Surface<RunCaption> kSurface;
    void OnEnable() override;
    // The caption in language `sub` (for ModeName, of `mode`); empty for None or a language out
    // of range.
    static std::string text(Caption caption, int sub, int mode = 0);
};

}  // namespace grimpaw
