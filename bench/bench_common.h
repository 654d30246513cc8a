// What the benchmarks share: the real game set up headless in a scratch save folder, and the
// table of figures that grimpaw_bench prints at the end as "name: value" lines.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace gp {
class GameObject;
}

namespace bench {

// Figures in the order they were recorded (re-recording replaces the value).
void figure(const std::string& name, double value);
const std::map<std::string, double>& figures();

// The game, headless, on the virtual clock, with a fresh save folder (removed with it).
class Game {
public:
    explicit Game(uint64_t seed = 7, bool storySeen = true);
    ~Game();
    gp::Engine& e() { return *engine; }
    void frames(int n);
    // Loads the main scene and presses start on the title; returns when the first Grimpaws
    // have dropped (false if play never began).
    bool startRun();
    // Live Grimpaws of every kind in the jar.
    int grimpaws();
    // The component called `type` anywhere in the loaded scenes, or null.
    gp::Component* component(const std::string& type);
    std::unique_ptr<gp::Engine> engine;
    std::string dataDir;
};

std::string scratchDir(const std::string& tag);

}  // namespace bench
