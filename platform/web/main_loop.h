// The frame loop in a browser: the browser calls one frame per display frame (its animation
// frame callback), so nothing blocks and no frame waits for another.
#pragma once
#include <functional>

namespace gp {

// Hands `frame` to the browser, which calls it once per display frame until it returns false,
// then calls `finish` once. Never returns to its caller (whose locals stay alive for the frames).
[[noreturn]] void runFramesInBrowser(std::function<bool()> frame, std::function<void()> finish);

}  // namespace gp
