// The command-line re-simulation of a replay (grimpaw --replay FILE [--windowed]) and its look
// without re-simulating (grimpaw --replay-info FILE).
#pragma once
#include <string>

#include "platform/core/app.h"
#include "replay/replay_format.h"

namespace grimpaw {

// Exit codes of --replay and --replay-info besides 0 (the JSON line printed) and 1 (the game
// could not start).
constexpr int kReplayUnreadable = 3;  // not a replay, damaged, truncated, another format or build, too costly
constexpr int kReplayChanged = 4;     // it does not re-simulate to what it recorded

// The replay's JSON line (without the line end):
// {"mode","score","playTime","name","ticket","seed","autoplay","play","frames","seconds"}, the
// mode, score and play time as recorded, "seed" a decimal string, "play" the SHA-256 of its
// canonical play (canonicalPlay), "seconds" the game time its frames cover.
std::string replayInfoJson(const Replay& r);
// The SHA-256 of the replay's canonical play, as 64 hex digits.
std::string playDigest(const Replay& r);

// Re-simulates o.replayFile (headless unless --windowed or --fullscreen was given) and prints
// its line, with what the watch counted added ("rank","chains","misses","largestChain"); with
// o.replayInfo only decodes it and prints its line. Never throws in a browser, as runApp (the
// frame loop goes on on this call's stack frame: platform/app.h).
int replayTool(gp::AppOptions o) GRIMPAW_APP_NOEXCEPT;

}  // namespace grimpaw
