// The frame loop in a browser: the browser calls one frame per display frame (its animation
// frame callback), so nothing blocks and no frame waits for another.
#pragma once
#include <functional>

namespace gp {

// Hands `frame` to the browser, which calls it once per display frame until it returns false,
// then calls `finish` once. Never returns to its caller (whose locals stay alive for the frames).
// `batch` (headless, or frames of a fixed time): as many frames as fit in a few milliseconds each
// time, so a headless run goes as fast as the machine allows while the page stays responsive.
[[noreturn]] void runFramesInBrowser(std::function<bool()> frame, std::function<void()> finish, bool batch);

}  // namespace gp
