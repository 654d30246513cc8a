// Headless tools that drive the real game: the autoplay player and the screenshot tour.
#pragma once
#include <vector>

#include "platform/app.h"

namespace grimpaw {
std::vector<gp::FrameHook> toolHooks(const gp::AppOptions& o);
}
