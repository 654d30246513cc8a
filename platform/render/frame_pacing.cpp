// Frame pacing: sleeping to the display's interval.
#include "platform/render/frame_pacing.h"

#include <algorithm>
#include <thread>

namespace gp {

// Keeps a steady frame interval by moving a deadline on by one interval per call and sleeping
// until it.
void FramePacer::wait() {
    using PaceClock = std::chrono::steady_clock;
    auto interval =
        std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(1.0 / std::max(kMinHz, refreshHz_)));
    auto now = PaceClock::now();
    nextFrame_ += interval;
    // A late frame restarts the schedule from now instead of rushing to catch up.
    if (nextFrame_ < now || nextFrame_ > now + interval) nextFrame_ = now;
    else std::this_thread::sleep_until(nextFrame_);
}

}  // namespace gp
