// The program: command line, directories, engine set-up and the frame loop.
#include "app.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include <pwd.h>
#include <unistd.h>

#include "assets.h"
#include "audio.h"
#include "config.h"
#include "device.h"
#include "engine.h"
#include "render.h"
#include "scene.h"
#include "settings.h"
#include "store.h"
#include "window.h"

#ifndef GRIMPAW_VERSION
// Used only when the build does not define GRIMPAW_VERSION itself.
#define GRIMPAW_VERSION "0.1.0"
#endif

namespace gp {

namespace fs = std::filesystem;
const char* kVersion = GRIMPAW_VERSION;

// The ranges quoted here, such as 0..3 for --mode, are written out by hand, so a change to the
// checks in parseArgs must be repeated in this text.
std::string usage() {
    return "usage: grimpaw [--windowed | --fullscreen] [--data-dir DIR] [--config FILE] [--seed N]\n"
           "               [--headless] [--autoplay] [--runs N] [--mode M] [--shots DIR]\n"
           "               [--quit-after SECONDS] [--dump-save] [--version] [--help]\n"
           "               [--replays DIR] [--replay FILE [--windowed]] [--replay-info FILE]\n"
           "\n"
           "  --windowed        play in a window (the default)\n"
           "  --fullscreen      play fullscreen (F11 or Alt+Enter toggles)\n"
           "  --data-dir DIR    keep save data in DIR (default: $XDG_DATA_HOME/grimpaw)\n"
           "  --config FILE     read configuration from FILE (default: $XDG_CONFIG_HOME/grimpaw/config.json)\n"
           "  --seed N          seed the random generator, so a run can be replayed exactly\n"
           "  --headless        no window and no sound, on a virtual clock\n"
           "  --autoplay        play by itself from the title through runs and results\n"
           "  --runs N          with --autoplay: how many runs (default 1)\n"
           "  --mode M          with --autoplay: the mode 0..3 to play\n"
           "  --shots DIR       save a PNG of each screen as it opens into DIR\n"
           "  --quit-after S    quit after S seconds of game time\n"
           "  --replays DIR     write the replay of every run into DIR\n"
           "  --replay FILE     re-simulate a replay headless and print its run as a JSON line;\n"
           "                    with --windowed, play it back in a window at real speed\n"
           "  --replay-info FILE  print a replay's line as --replay does, without re-simulating it\n"
           "  --dump-save       print the saved keys and values as JSON and exit\n"
           "  --version         print the version and exit\n"
           "  --help            print this help and exit\n";
}

// Reads the options from left to right, so a repeated option keeps its last value. The first bad
// one ends the parse with nullopt and a message in error. args must not contain the program's
// name, because reading starts at index 0.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument as the option's value and moves i past it, so the loop does
        // not read it as an option. The reference a stays on the option's own name, which the
        // messages still need after that step.
        auto need = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = "grimpaw: " + a + " needs " + what + ". See 'grimpaw --help'.";
                return std::nullopt;
            }
            return args[++i];
        };
        auto number = [&](const std::string& s, long long lo, long long hi, long long& out) {
            char* end = nullptr;
            long long v = std::strtoll(s.c_str(), &end, 10);
            // Three refusals in one test: an empty string, which strtoll would read as 0; trailing
            // characters, as in "12x"; and a value out of range. A number too large for long long
            // comes back clamped to the type's limit, which lies outside the ranges passed below,
            // so errno need not be read.
            if (s.empty() || *end || v < lo || v > hi) {
                error = "grimpaw: " + a + " takes a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi) + ", not '" + s + "'. See 'grimpaw --help'.";
                return false;
            }
            out = v;
            return true;
        };
        // screenModeGiven records that the player chose a mode on the command line; runApp then
        // uses o.fullscreen instead of the saved setting.
        if (a == "--windowed") { o.windowed = true; o.fullscreen = false; o.screenModeGiven = true; }
        else if (a == "--fullscreen") { o.fullscreen = true; o.screenModeGiven = true; }
        else if (a == "--headless") { o.headless = true; }
        else if (a == "--autoplay") { o.autoplay = true; }
        else if (a == "--dump-save") { o.dumpSave = true; }
        else if (a == "--help" || a == "-h") { o.help = true; }
        else if (a == "--version") { o.version = true; }
        else if (a == "--data-dir") { auto v = need("a folder"); if (!v) return std::nullopt; o.dataDir = *v; }
        else if (a == "--config") { auto v = need("a file"); if (!v) return std::nullopt; o.configFile = *v; }
        else if (a == "--shots") { auto v = need("a folder"); if (!v) return std::nullopt; o.shotsDir = *v; }
        else if (a == "--replay") { auto v = need("a replay file"); if (!v) return std::nullopt; o.replayFile = *v; }
        else if (a == "--replay-info") { auto v = need("a replay file"); if (!v) return std::nullopt; o.replayFile = *v; o.replayInfo = true; }
        else if (a == "--replays") { auto v = need("a folder"); if (!v) return std::nullopt; o.replaysDir = *v; }
        else if (a == "--scene") { auto v = need("a scene name"); if (!v) return std::nullopt; o.scene = *v; }
        else if (a == "--seed") {
            auto v = need("a number"); if (!v) return std::nullopt;
            long long n; if (!number(*v, 0, (1ll << 62), n)) return std::nullopt;
            o.seed = (uint64_t)n; o.seedGiven = true;
        } else if (a == "--runs") {
            auto v = need("a number"); if (!v) return std::nullopt;
            long long n; if (!number(*v, 1, 100000, n)) return std::nullopt;
            o.runs = (int)n;
        } else if (a == "--mode") {
            auto v = need("a number"); if (!v) return std::nullopt;
            long long n; if (!number(*v, 0, 3, n)) return std::nullopt;
            o.mode = (int)n;
        } else if (a == "--quit-after") {
            auto v = need("seconds"); if (!v) return std::nullopt;
            char* end = nullptr;
            double s = std::strtod(v->c_str(), &end);
            // Fractions such as 1.5 are allowed. Negative values are refused because runApp reads
            // a negative quitAfter as no limit.
            if (v->empty() || *end || s < 0) { error = "grimpaw: --quit-after takes seconds, not '" + *v + "'. See 'grimpaw --help'."; return std::nullopt; }
            o.quitAfter = (float)s;
        } else {
            error = "grimpaw: unknown option '" + a + "'. See 'grimpaw --help'.";
            return std::nullopt;
        }
    }
    return o;
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // No usable HOME (a service, `env -i`, a cron job): the account's home from the system.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    // Empty means no home was found. xdgDir passes that on, and setupEngine stops with an error
    // only if it needs the folder for the save data.
    return {};
}

// With XDG_DATA_HOME=/x the result is /x/grimpaw; with it unset and the home /home/me, it is
// /home/me/.local/share/grimpaw. The folder is only named here, not created.
std::string xdgDir(const char* envName, const char* fallbackUnderHome) {
    const char* v = std::getenv(envName);
    if (v && *v && v[0] == '/') return std::string(v) + "/grimpaw";  // an empty or relative value means the default
    std::string home = homeDir();
    if (home.empty()) return {};
    return home + "/" + fallbackUnderHome + "/grimpaw";
}

// Follows Linux's link to the running binary, so the answer depends neither on the current folder
// nor on PATH. On failure it is empty, and findDataDirs then skips its search beside the program.
std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

namespace {
// The main scene marks a folder that holds the game's data.
bool holdsGameData(const fs::path& dir) {
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "Game.json", ec);
}
}  // namespace

// The environment variables come first and are taken as given; only the candidates beside the
// program must pass holdsGameData. assets stays empty when nothing fits, which setupEngine
// reports.
DataDirs findDataDirs(const std::string& exeDir) {
    DataDirs d;
    if (const char* a = std::getenv("GRIMPAW_ASSETS"); a && *a) d.assets = a;
    if (const char* s = std::getenv("GRIMPAW_SOUND_DIR"); s && *s) d.sound = s;
    if (d.assets.empty() && !exeDir.empty()) {
        // Installed: PREFIX/bin/grimpaw beside PREFIX/share/grimpaw. Built: the build folder,
        // whose assets/ links to the sources' art and scenes and holds the generated sounds.
        for (fs::path candidate : {fs::path(exeDir) / ".." / "share" / "grimpaw", fs::path(exeDir) / "assets"}) {
            if (holdsGameData(candidate)) {
                // Normalising removes the detour: /usr/bin/../share/grimpaw becomes
                // /usr/share/grimpaw.
                d.assets = candidate.lexically_normal().string();
                break;
            }
        }
    }
    // Must come after the search above, since the default sound folder lies inside whichever asset
    // folder was chosen.
    if (d.sound.empty() && !d.assets.empty()) d.sound = d.assets + "/sound";
    return d;
}

// Throws runtime_error when the game data or a save folder cannot be found. The order matters: the
// log gets its file before config, store and settings are loaded, as all three are handed the log,
// and the settings are read from the store, so the store has to exist first.
void setupEngine(Engine& e, const AppOptions& o) {
    e.headless = o.headless;
    DataDirs data = findDataDirs(executableDir());
    if (data.assets.empty())
        throw std::runtime_error("cannot find the game's data (scenes/Game.json) beside the program in " +
                                 executableDir() + "/../share/grimpaw or " + executableDir() +
                                 "/assets; set GRIMPAW_ASSETS to the folder that holds it");
    e.assetDir = data.assets;
    e.soundDir = data.sound;
    if (o.seedGiven) e.random.reseed(o.seed);
    else e.random.reseed((uint64_t)std::chrono::steady_clock::now().time_since_epoch().count());
    // A folder given with --data-dir is used as it stands, while the default gets /grimpaw
    // appended by xdgDir.
    std::string dataDir = o.dataDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share") : o.dataDir;
    if (dataDir.empty())
        throw std::runtime_error("cannot find a home folder for the save data (HOME is not set and the "
                                 "account has none); start with --data-dir DIR");
    std::string configDir = xdgDir("XDG_CONFIG_HOME", ".config");
    // --config wins. Without a home folder the path is empty, which, unlike a missing save folder,
    // is no reason to stop.
    std::string configFile = !o.configFile.empty() ? o.configFile : configDir.empty() ? "" : configDir + "/config.json";
    // With --data-dir everything the game writes stays in that folder, the log included.
    std::string stateDir = !o.stateDir.empty() ? o.stateDir
                           : !o.dataDir.empty() ? o.dataDir
                                                : xdgDir("XDG_STATE_HOME", ".local/state");
    // Log file in the state directory: always in a window; headless only when a folder was
    // named, so a bare headless run leaves no file in the player's state directory.
    if (!o.headless || !o.stateDir.empty() || !o.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(stateDir, ec);
        auto file = std::make_shared<std::ofstream>(stateDir + "/grimpaw.log", std::ios::app);
        // The lambda holds a share of the stream, so the file stays open as long as the sink
        // exists. Flushing after each line keeps the last messages if the program crashes. If the
        // file could not be opened, no sink is set and the game starts anyway.
        if (*file) e.log.sink = [file](const std::string& s) { *file << s << '\n'; file->flush(); };
    }
    e.config->load(configFile, e.log);
    e.store = std::make_unique<Store>(dataDir + "/save.db", e.log);
    e.settings->load(*e.store, e.log);
    applySoundSettings(e);
    e.assets = std::make_unique<Assets>(e.assetDir, e.soundDir);
}

// Sets up an engine for repeatable runs: the seed is fixed, save data and log go into dataDir, and
// the configuration path points there too, away from the player's own file. dataDir must not be
// empty, or setupEngine falls back to the player's save folder.
void setupHeadlessEngine(Engine& e, const std::string& dataDir, uint64_t seed) {
    AppOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.configFile = dataDir + "/no-config.json";
    o.seed = seed;
    o.seedGiven = true;
    setupEngine(e, o);
}

static void dumpSave(Engine& e) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : e.store->committed()) {
        // Integers stay JSON numbers and the rest are written as strings. A third value type in
        // the store would make std::get throw here.
        if (auto p = std::get_if<int>(&v)) j[k] = *p;
        else j[k] = std::get<std::string>(v);
    }
    std::printf("%s\n", j.dump().c_str());
}

// The game cannot go on (its data is broken): the message goes to stderr and the log and, for a
// player who started the game from a desktop and sees no terminal, into a message box.
static void cannotGoOn(bool windowed, const std::string& what) {
    std::fprintf(stderr, "grimpaw: %s\n", what.c_str());
    if (!windowed) return;
    std::string text = "Grimpaw could not load its game data and has to stop.\n\n" + what +
                       "\n\nReinstalling the game should mend it. The log has the details.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Grimpaw", text.c_str(), nullptr);
}

// Runs the program from set-up to shutdown and returns its exit code: 0 after a normal end, 1 when
// set-up, SDL, the window or a scene fails. The hooks are called after each completed frame, and
// one that returns false ends the loop.
int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks) {
    Engine e;
    try {
        setupEngine(e, o);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "grimpaw: %s\n", ex.what());
        return 1;
    }
    // Done before SDL starts, so the dump needs neither a display nor a sound device.
    if (o.dumpSave) {
        dumpSave(e);
        return 0;
    }
    if (SDL_Init(o.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS)) != 0) {
        std::fprintf(stderr, "grimpaw: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<Window> window;
    if (o.headless) {
        // Headless, only screenshots are drawn: without --shots there is no renderer, and no
        // picture is rasterised for drawing (touch areas read theirs on the CPU).
        if (!o.shotsDir.empty()) e.renderer = makeSdlRenderer(e, nullptr, 750, 1334);
        e.setDrawEnabled(!o.shotsDir.empty());
    } else {
        window = Window::open(e, o.screenModeGiven ? o.fullscreen : e.settings->fullscreen);
        if (!window) {
            std::fprintf(stderr, "grimpaw: cannot open a window: %s (try --headless)\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        // The engine only borrows this pointer; the local unique_ptr owns the window. That is why
        // it is set to null below before the window is destroyed.
        e.window = window.get();
        e.audio = makeSdlAudio(e);
        // Repeated because the call in setupEngine came before this audio object was made.
        applySoundSettings(e);
        e.setDrawEnabled(true);
    }
    try {
        e.loadSceneNow(o.scene);
    } catch (const std::exception& ex) {
        e.log.error(ex.what());
        cannotGoOn(window != nullptr, ex.what());
        e.renderer.reset();
        SDL_Quit();
        return 1;
    }
    int rc = 0;
    bool windowWasPaused = false;
    // Taken after the scene has loaded, so loading time does not count towards the first frame.
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        if (window) {
            if (!window->pump(e)) break;
            if (window->paused()) {
                // The first paused moment gets one frame that takes no time: the game answers
                // the focus loss there (in a run, the pause overlay opens and is drawn).
                if (!windowWasPaused && !e.frameSource) e.frame(0);
                windowWasPaused = true;
                window->waitEvent(100);
                last = std::chrono::steady_clock::now();  // the clocks stand still while paused
                continue;
            }
            windowWasPaused = false;
            auto now = std::chrono::steady_clock::now();
            // A measured step is capped at 0.1 s and rounded to whole ticks, so a stall of two
            // seconds moves the game on by only 0.1 s. A frame source replaces the measured time
            // altogether, and a positive fixedStep replaces it otherwise.
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (e.frameSource) e.frame(std::function<float(Engine&)>(e.frameSource)(e));
            else e.frame(o.fixedStep > 0 ? o.fixedStep : frameTimeOfTicks(std::llround(std::min(dt, 0.1f) * kFrameTicksPerSecond)));
        } else {
            // The virtual clock advances 1/60 s per frame without waiting for real time. The frame
            // source is called through a copy, so it may replace or clear e.frameSource while it
            // runs.
            e.frame(e.frameSource ? std::function<float(Engine&)>(e.frameSource)(e) : 1.f / 60.f);
        }
        // A scene change that fails during a frame is reported here rather than thrown. Leaving by
        // break keeps the ordered shutdown below, with exit code 1.
        if (!e.pendingSceneError.empty()) {
            cannotGoOn(window != nullptr, e.pendingSceneError);
            rc = 1;
            break;
        }
        bool go = true;
        // Every hook runs on every frame, even after an earlier one has asked to stop.
        for (auto& h : hooks)
            if (!h(e)) go = false;
        if (!go) break;
        // Measured in game time: headless at the default step, --quit-after 10 takes about 600
        // frames, however quickly they pass.
        if (o.quitAfter >= 0 && e.clock.time >= o.quitAfter) break;
        if (e.quitRequested()) break;
    }
    // Shutdown runs from the users down to what they use: the window's place is noted while the
    // window still exists, the game objects go before the renderer and audio, the renderer goes
    // before the window it draws into, and SDL_Quit comes last.
    if (window) window->rememberPlace();
    e.window = nullptr;
    e.clearAll();
    e.renderer.reset();
    e.audio.reset();
    window.reset();
    SDL_Quit();
    return rc;
}

}  // namespace gp
