// The unchanged-frame check (internal to platform/): in a window, a frame that would look
// exactly like the one on screen is not drawn again, so an idle menu costs a walk of the
// hierarchy per frame, not a full redraw.
#pragma once
#include <cstdint>

namespace gp {

class Engine;
struct Viewport;

class FrameChangeCheck {
public:
    // The window lost what it showed (exposed, resized, restored): the next frame is drawn.
    void invalidate() { invalid_ = true; }

    // Whether the frame the loaded scenes of `e` would draw on `vp` looks exactly like the last
    // one drawn. False also after invalidate(), for the first frame, and once every
    // kRedrawEveryMs (a safety net for window systems that do not report lost contents); a
    // false answer counts that frame as drawn.
    bool unchanged(Engine& e, const Viewport& vp);

private:
    static constexpr uint64_t kRedrawEveryMs = 3000;

    // A hash of everything a frame shows: each drawn object's placement, tint and picture or
    // text, in drawing order, and the output size.
    static uint64_t signature(Engine& e, const Viewport& vp);

    uint64_t lastSignature_ = 0;
    uint64_t lastFullDraw_ = 0;  // SDL ticks (ms) of the last frame drawn
    bool invalid_ = true;
};

}  // namespace gp
