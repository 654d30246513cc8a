// The game on the engine: its component classes, and the engine run with them.
#pragma once

#include <vector>

#include "platform/app.h"

namespace gp {

// Registers every game component class by name, for the scene data. Call once per process,
// after the engine's own (registerEngineComponents); runApp does both.
void registerGameComponents();

// The game's run: runEngine with the game's component classes. Returns the exit status.
int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks);

}  // namespace gp
