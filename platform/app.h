// The program: command line, directories, the engine set-up and the frame loop.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gp {

class Engine;

struct AppOptions {
    bool windowed = true;
    bool fullscreen = false;
    bool headless = false;
    bool autoplay = false;
    bool dumpSave = false;
    bool help = false;
    bool version = false;
    int runs = 1;
    int mode = -1;  // -1 = the saved mode
    uint64_t seed = 0;
    bool seedGiven = false;
    float quitAfter = -1;  // seconds of game time; < 0 = never
    // > 0: in a window, every frame advances this much game time, as fast as frames go, instead
    // of the measured frame time (benchmarks of windowed runs; no command-line option).
    float fixedStep = 0;
    std::string dataDir, configFile, shotsDir, stateDir, scene = "Boot";
};

// Parses the command line. On a bad option returns nullopt and writes the message to `error`.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error);
std::string usage();
extern const char* kVersion;

// XDG base directories (an empty or relative value means the default), with "/grimpaw".
std::string xdgDir(const char* envName, const char* fallbackUnderHome);

// Sets up an engine the way the game runs it: directories, store, config, assets, audio,
// renderer (offscreen when headless). Tests use the same with a temporary data directory.
void setupEngine(Engine& e, const AppOptions& o);

// Called once per frame by the loop (autoplay, screenshots); return false to stop.
using FrameHook = std::function<bool(Engine&)>;

int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks);

}  // namespace gp
