// The frame loop in a browser, on emscripten's main loop (requestAnimationFrame).
#include "platform/web/main_loop.h"

#include <emscripten.h>

#include <cstdlib>

extern "C" void grimpaw_keep_audio();  // platform/web/web_library.js

namespace gp {

namespace {
std::function<bool()> gFrame;
std::function<void()> gFinish;
bool gBatch = false;
constexpr double kBatchMs = 12;

// The work of each frame in milliseconds, kept by the page when it asks (the benchmarks set
// Module.grimpawFrameTimes to an array).
EM_JS(void, grimpaw_note_frame, (double ms), {
    var t = Module.grimpawFrameTimes;
    if (t && t.length < 1000000) t.push(ms);
});

void oneFrame() {
    double start = emscripten_get_now();
    bool go = true;
    do {
        double at = emscripten_get_now();
        go = gFrame();
        grimpaw_note_frame(emscripten_get_now() - at);
    } while (go && gBatch && emscripten_get_now() - start < kBatchMs);
    if (go) return;
    emscripten_cancel_main_loop();
    gFinish();
    EM_ASM({ if (Module.grimpawEnded) Module.grimpawEnded(); });
}
}  // namespace

void runFramesInBrowser(std::function<bool()> frame, std::function<void()> finish, bool batch) {
    gFrame = std::move(frame);
    gBatch = batch;
    gFinish = std::move(finish);
    grimpaw_keep_audio();
    // 0: at the browser's frame rate; 1: this call does not return, and the caller's stack stays.
    emscripten_set_main_loop(oneFrame, 0, 1);
    std::abort();  // not reached
}

}  // namespace gp
