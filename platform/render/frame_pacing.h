// Frame pacing (internal to platform/): in a window without a working vsync, frames keep to the
// display's rate instead of spinning.
#pragma once
#include <chrono>

namespace gp {

class FramePacer {
public:
    // The display's refresh rate in Hz; ignored when not positive (the rate stays as it was).
    void setRefresh(int hz) {
        if (hz > 0) refreshHz_ = hz;
    }
    // Sleeps until the next frame is due. Frames are due at whole multiples of the display's
    // interval (not whole milliseconds, which would run a 60 Hz display at 66 frames a second);
    // a frame that came late starts the count afresh rather than hurrying the next ones.
    void wait();

private:
    static constexpr int kMinHz = 30;  // a display reporting less is paced at this rate
    int refreshHz_ = 60;
    std::chrono::steady_clock::time_point nextFrame_{};  // when the next frame is due
};

}  // namespace gp
