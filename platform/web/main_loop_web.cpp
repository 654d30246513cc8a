// The frame loop in a browser, on emscripten's main loop (requestAnimationFrame).
#include "main_loop.h"

#include <emscripten.h>

#include <cstdlib>

extern "C" void grimpaw_keep_audio();  // platform/web/web_library.js

namespace gp {

namespace {
std::function<bool()> gFrame;
std::function<void()> gFinish;

void oneFrame() {
    if (gFrame()) return;
    emscripten_cancel_main_loop();
    gFinish();
    EM_ASM({ if (Module.grimpawEnded) Module.grimpawEnded(); });
}
}  // namespace

void runFramesInBrowser(std::function<bool()> frame, std::function<void()> finish) {
    gFrame = std::move(frame);
    gFinish = std::move(finish);
    grimpaw_keep_audio();
    // 0: at the browser's frame rate; 1: this call does not return, and the caller's stack stays.
    emscripten_set_main_loop(oneFrame, 0, 1);
    std::abort();  // not reached
}

}  // namespace gp
