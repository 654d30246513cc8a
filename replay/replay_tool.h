// The command-line re-simulation of a replay (grimpaw --replay FILE [--windowed]).
#pragma once
#include "platform/app.h"

namespace grimpaw {

// Exit codes of --replay besides 0 (re-simulated; the JSON line printed) and 1 (the game could
// not start).
constexpr int kReplayUnreadable = 3;  // not a replay, damaged, truncated, another format or build
constexpr int kReplayChanged = 4;     // it does not re-simulate to what it recorded

// Re-simulates o.replayFile (headless unless --windowed or --fullscreen was given).
int replayTool(gp::AppOptions o);

}  // namespace grimpaw
