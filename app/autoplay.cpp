// The autoplay player and the screenshot tour (filled in with the game screens).
#include "app/autoplay.h"

namespace grimpaw {
std::vector<gp::FrameHook> toolHooks(const gp::AppOptions&) { return {}; }
}  // namespace grimpaw
