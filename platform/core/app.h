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
    bool screenModeGiven = false;  // --windowed or --fullscreen: else the saved setting decides
    bool headless = false;
    bool autoplay = false;
    bool dumpSave = false;
    bool verbose = false;     // --verbose: the log's information lines on stderr too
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
    std::string replaysDir;  // --replays: every run's replay is written there
    std::string replayFile;  // --replay: re-simulate (or, --windowed given, play back) this replay
    bool replayInfo = false;  // --replay-info: only decode replayFile and print its line
};

// Parses the command line (`--seed 3` and `--seed=3` alike). On a bad option or a number out of
// its range (nan, inf or too large included) returns nullopt and writes the message, which names
// the option, to `error`.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error);
// The help (--help), made from the same description as the parser.
std::string usage();
// Every long option the parser takes ("--seed", ...).
std::vector<std::string> optionNames();
extern const char* kVersion;

// The account's home folder: $HOME when it is an absolute path, otherwise the one the system
// records for the account. Empty only when neither exists; never the current directory.
std::string homeDir();

// XDG base directories (an empty or relative value means the default under homeDir()), with
// "/grimpaw". Empty when there is no home folder at all.
std::string xdgDir(const char* envName, const char* fallbackUnderHome);

// The folder of the running executable (from /proc/self/exe), empty if it cannot be read.
std::string executableDir();

// Where the game's data is: `assets` holds art/ and scenes/, `sound` the generated sounds.
// GRIMPAW_ASSETS and GRIMPAW_SOUND_DIR override; otherwise it is found relative to the
// executable in `exeDir`: EXE/../share/grimpaw when installed (a prefix can be moved), or
// EXE/assets in a build folder. `sound` defaults to `assets`/sound. Empty when nothing is found.
struct DataDirs {
    std::string assets, sound;
};
DataDirs findDataDirs(const std::string& exeDir);

// Sets up an engine the way the game runs it: directories, store, config, assets, audio,
// renderer (offscreen when headless). Tests use the same with a temporary data directory.
void setupEngine(Engine& e, const AppOptions& o);
// The same for a program that drives the game itself (tests, benchmarks, fuzz targets): headless,
// the save and settings in `dataDir`, no configuration file there, the generator seeded `seed`.
void setupHeadlessEngine(Engine& e, const std::string& dataDir, uint64_t seed);

// Called once per frame by the loop (autoplay, screenshots); return false to stop.
using FrameHook = std::function<bool(Engine&)>;

// Runs the game to the end: sets the engine up, loads the boot scene and loops, calling each hook
// once a frame. Returns the process's exit status. (The component classes registered themselves
// by name before main, from their tables: surface.h.)
// In a browser the program's frame loop goes on after main has handed the frames to the browser
// (platform/web/main_loop.h), on the stack frames of main and runApp as they were: a call to
// runApp that may throw would be wrapped in a way that frees those frames, so there it never throws.
#ifdef __EMSCRIPTEN__
#define GRIMPAW_APP_NOEXCEPT noexcept
#else
#define GRIMPAW_APP_NOEXCEPT
#endif
int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks) GRIMPAW_APP_NOEXCEPT;

}  // namespace gp
