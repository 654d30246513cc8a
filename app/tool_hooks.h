// The headless tools on the command line: the autoplay player (--autoplay) and the screenshot
// tour (--shots without --autoplay), as frame hooks for the engine.
#pragma once
#include <vector>

#include "platform/core/app.h"

namespace grimpaw {

// The hooks for the tools the options ask for; empty when neither is asked for.
std::vector<gp::FrameHook> toolHooks(const gp::AppOptions& o);
// Adjusts the options before the engine starts: autoplay and the tour play in a fresh scratch
// save folder (removed at exit) unless --data-dir names one, so they never touch the player's
// own saves and best scores, and every invocation starts from a first launch. False (with the
// reason on stderr) when no scratch folder can be made.
bool prepareTools(gp::AppOptions& o);
// The exit status the tools ask for (0 when all went well).
int toolExitCode();

}  // namespace grimpaw
