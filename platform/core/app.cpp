// The program: command line, directories, engine set-up and the frame loop.
#include "platform/core/app.h"

#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>

#include <cctype>
#include <charconv>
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

#include "platform/storage/assets.h"
#include "platform/core/audio.h"
#include "platform/storage/config.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_description.h"
#include "platform/storage/files.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/window.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/main_loop.h"
#endif

#ifndef GRIMPAW_VERSION
#define GRIMPAW_VERSION "0.1.0"
#endif

namespace gp {

namespace fs = std::filesystem;
const char* kVersion = GRIMPAW_VERSION;

namespace {

// The longest --quit-after: a little over eleven days of game time.
constexpr double kMaxQuitAfterSeconds = 1e6;
constexpr uint64_t kMaxSeed = uint64_t{1} << 62;
constexpr long long kMaxRuns = 100000;

// The ways the game is started, one a line ("or:" as help2man reads a synopsis).
const char* kSynopsis =
    "Usage: grimpaw [OPTION]...\n"
    "  or:  grimpaw --replay FILE [--windowed] [--data-dir DIR]\n"
    "  or:  grimpaw --replay-info FILE\n"
    "  or:  grimpaw --dump-save [--data-dir DIR]\n";

// The help as it has always looked (help2man makes the manual page from it): the synopsis, then
// one line per option, names joined by ", ".
class HelpFormat : public CLI::Formatter {
public:
    HelpFormat() { column_width(24); }
    std::string make_usage(const CLI::App*, std::string) const override { return kSynopsis; }
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (positional) return opt->get_name(true, false);
        std::string names;
        for (const std::string& n : opt->get_lnames()) names += (names.empty() ? "--" : ", --") + n;
        for (const std::string& n : opt->get_snames()) names += (names.empty() ? "-" : ", -") + n;
        return names;
    }
    // Only what the option takes ("DIR", "N"): no type names, defaults or exclusions.
    std::string make_option_opts(const CLI::Option* opt) const override {
        return opt->get_type_size() == 0 ? std::string() : " " + opt->get_type_name();
    }
};

// The numbers of the command line, as typed: each is checked and converted after parsing, so a
// message names the option and what it takes.
struct NumberTexts {
    std::string seed, runs, mode, quitAfter;
};

// The parser over `o` and `n`; the same one makes the help.
void describeOptions(CLI::App& app, AppOptions& o, NumberTexts& n) {
    app.formatter(std::make_shared<HelpFormat>());
    app.set_help_flag();  // --help is an option like the others: main prints the help
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* windowed = app.add_flag_callback("--windowed", [&o] {
        o.windowed = true;
        o.fullscreen = false;
        o.screenModeGiven = true;
    }, "play in a window (the default)");
    auto* fullscreen = app.add_flag_callback("--fullscreen", [&o] {
        o.fullscreen = true;
        o.screenModeGiven = true;
    }, "play fullscreen (F11 or Alt+Enter toggles)");
    windowed->excludes(fullscreen);
    app.add_option("--data-dir", o.dataDir, "keep save data in DIR\n(default: $XDG_DATA_HOME/grimpaw)")->type_name("DIR");
    app.add_option("--config", o.configFile, "read configuration from FILE\n(default: $XDG_CONFIG_HOME/grimpaw/config.json)")
        ->type_name("FILE");
    app.add_option("--seed", n.seed, "seed the random generator, so a run can be\nreplayed exactly")->type_name("N");
    app.add_flag("--headless", o.headless, "no window and no sound, on a virtual clock");
    app.add_flag("--autoplay", o.autoplay, "play by itself from the title through runs and\nresults");
    app.add_option("--runs", n.runs, "with --autoplay: how many runs (default 1)")->type_name("N");
    app.add_option("--mode", n.mode, "with --autoplay: the mode 0..3 to play")->type_name("M");
    app.add_option("--shots", o.shotsDir, "save a PNG of each screen as it opens into DIR")->type_name("DIR");
    app.add_option("--quit-after", n.quitAfter, "quit after SECONDS of game time")->type_name("SECONDS");
    app.add_option("--replays", o.replaysDir, "write the replay of every run into DIR")->type_name("DIR");
    app.add_option("--replay", o.replayFile,
                   "re-simulate a replay headless and print its run\n"
                   "as a JSON line; with --windowed, play it back\n"
                   "in a window at real speed")
        ->type_name("FILE");
    app.add_option_function<std::string>("--replay-info", [&o](const std::string& file) {
           o.replayFile = file;
           o.replayInfo = true;
       }, "print a replay's line as --replay does, without\nre-simulating it (no score check)")
        ->type_name("FILE");
    app.add_option("--scene", o.scene, "start in the scene NAME instead of the boot scene\n(Boot)")->type_name("NAME");
    app.add_flag("--dump-save", o.dumpSave, "print the saved keys and values as JSON and exit");
    app.add_flag("--verbose", o.verbose, "print the log's information lines on the terminal\ntoo (errors always are)");
    app.add_flag("--version", o.version, "print the version and exit");
    app.add_flag("-h,--help", o.help, "print this help and exit");
}

std::string refusal(const std::string& what) { return "grimpaw: " + what + ". See 'grimpaw --help'."; }

// A whole number in [lo, hi] written in decimal digits, nothing else.
bool wholeNumber(const char* option, const std::string& s, uint64_t lo, uint64_t hi, uint64_t& out, std::string& error) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
        error = refusal(std::string(option) + " takes a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi) + ", not '" + s + "'");
        return false;
    }
    out = v;
    return true;
}

// Seconds: a finite decimal number in [lo, hi] (not nan, inf or one beyond a double's range).
bool seconds(const char* option, const std::string& s, double lo, double hi, double& out, std::string& error) {
    char* end = nullptr;
    double v = s.empty() || std::isspace((unsigned char)s[0]) ? NAN : std::strtod(s.c_str(), &end);
    if (!std::isfinite(v) || (end && *end) || v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "from %.15g to %.15g", lo, hi);
        error = refusal(std::string(option) + " takes seconds " + range + ", not '" + s + "'");
        return false;
    }
    out = v;
    return true;
}

}  // namespace

std::string usage() {
    AppOptions o;
    NumberTexts n;
    CLI::App app("", "grimpaw");
    describeOptions(app, o, n);
    return app.help();
}

std::vector<std::string> optionNames() {
    AppOptions o;
    NumberTexts n;
    CLI::App app("", "grimpaw");
    describeOptions(app, o, n);
    std::vector<std::string> names;
    for (const CLI::Option* opt : app.get_options())
        for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
    return names;
}

std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    NumberTexts n;
    CLI::App app("", "grimpaw");
    describeOptions(app, o, n);
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& ex) {
        error = refusal(ex.what());
        return std::nullopt;
    }
    uint64_t v = 0;
    if (!n.seed.empty()) {
        if (!wholeNumber("--seed", n.seed, 0, kMaxSeed, v, error)) return std::nullopt;
        o.seed = v;
        o.seedGiven = true;
    }
    if (!n.runs.empty()) {
        if (!wholeNumber("--runs", n.runs, 1, kMaxRuns, v, error)) return std::nullopt;
        o.runs = (int)v;
    }
    if (!n.mode.empty()) {
        if (!wholeNumber("--mode", n.mode, 0, 3, v, error)) return std::nullopt;
        o.mode = (int)v;
    }
    if (!n.quitAfter.empty()) {
        double s = 0;
        if (!seconds("--quit-after", n.quitAfter, 0, kMaxQuitAfterSeconds, s, error)) return std::nullopt;
        o.quitAfter = (float)s;
    }
    return o;
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // No usable HOME (a service, `env -i`, a cron job): the account's home from the system.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string xdgDir(const char* envName, const char* fallbackUnderHome) {
    const char* v = std::getenv(envName);
    if (v && *v && v[0] == '/') return std::string(v) + "/grimpaw";  // an empty or relative value means the default
    std::string home = homeDir();
    if (home.empty()) return {};
    return home + "/" + fallbackUnderHome + "/grimpaw";
}

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

namespace {
// The main scene marks a folder that holds the game's data.
bool holdsGameData(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "Game.json", ec);
}
}  // namespace

DataDirs findDataDirs(const std::string& exeDir) {
    DataDirs d;
    if (const char* a = std::getenv("GRIMPAW_ASSETS"); a && *a) d.assets = a;
    if (const char* s = std::getenv("GRIMPAW_SOUND_DIR"); s && *s) d.sound = s;
    if (d.assets.empty() && !exeDir.empty()) {
        // Installed: PREFIX/bin/grimpaw beside PREFIX/share/grimpaw. Built: the build folder,
        // whose assets/ links to the sources' art and scenes and holds the generated sounds.
        for (fs::path candidate : {fs::path(exeDir) / ".." / "share" / "grimpaw", fs::path(exeDir) / "assets"}) {
            if (holdsGameData(candidate)) {
                d.assets = candidate.lexically_normal().string();
                break;
            }
        }
    }
    if (d.sound.empty() && !d.assets.empty()) d.sound = d.assets + "/sound";
    return d;
}

void setupEngine(Engine& e, const AppOptions& o) {
    e.headless = o.headless;
    e.log.verbose = o.verbose;
    DataDirs data = findDataDirs(executableDir());
    if (data.assets.empty())
        throw std::runtime_error("cannot find the game's data (scenes/Game.json) beside the program in " +
                                 executableDir() + "/../share/grimpaw or " + executableDir() +
                                 "/assets; set GRIMPAW_ASSETS to the folder that holds it");
    e.assetDir = data.assets;
    e.soundDir = data.sound;
    if (o.seedGiven) e.random.reseed(o.seed);
    else e.random.reseed((uint64_t)std::chrono::steady_clock::now().time_since_epoch().count());
    std::string dataDir = o.dataDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share") : o.dataDir;
    if (dataDir.empty())
        throw std::runtime_error("cannot find a home folder for the save data (HOME is not set and the "
                                 "account has none); start with --data-dir DIR");
    std::string configDir = xdgDir("XDG_CONFIG_HOME", ".config");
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
        std::string logPath = stateDir + "/grimpaw.log";
        // A named pipe there would hold the game up until something read it.
        if (std::string kind = notARegularFile(logPath); !kind.empty()) {
            std::fprintf(stderr, "grimpaw: %s is %s, not a file; the log is not kept\n", logPath.c_str(), kind.c_str());
        } else {
            auto file = std::make_shared<std::ofstream>(logPath, std::ios::app);
            if (*file) e.log.sink = [file](const std::string& s) { *file << s << '\n'; file->flush(); };
        }
    }
    e.config->load(configFile, e.log);
    e.store = std::make_unique<Store>(dataDir + "/save.db", e.log);
    e.settings->load(*e.store, e.log);
    applySoundSettings(e);
    e.assets = std::make_unique<Assets>(e.assetDir, e.soundDir);
}

void setupHeadlessEngine(Engine& e, const std::string& dataDir, uint64_t seed) {
    AppOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.configFile = dataDir + "/no-config.json";
    o.seed = seed;
    o.seedGiven = true;
    setupEngine(e, o);
    e.device->picturesFolderOverride = dataDir + "/pictures";  // never the player's own folder
}

static void dumpSave(Engine& e) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : e.store->committed()) {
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

int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks) GRIMPAW_APP_NOEXCEPT {
    Engine e;
    try {
        setupEngine(e, o);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "grimpaw: %s\n", ex.what());
        return 1;
    }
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
        if (!o.shotsDir.empty()) e.renderer = makeSdlRenderer(e, nullptr, (int)game().canvas.x, (int)game().canvas.y);
        e.setDrawEnabled(!o.shotsDir.empty());
    } else {
        window = Window::open(e, o.screenModeGiven ? o.fullscreen : e.settings->fullscreen);
        if (!window) {
            std::fprintf(stderr, "grimpaw: cannot open a window: %s (try --headless)\n", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        e.window = window.get();
        e.audio = makeSdlAudio(e);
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
    auto last = std::chrono::steady_clock::now();
    // One turn of the frame loop; false ends the program.
    auto oneFrame = [&]() -> bool {
        if (window) {
            if (!window->pump(e)) return false;
            if (window->paused()) {
                // The first paused moment gets one frame that takes no time: the game answers
                // the focus loss there (in a run, the pause overlay opens and is drawn).
                if (!windowWasPaused && !e.frameSource) e.frame(0);
                windowWasPaused = true;
#ifndef __EMSCRIPTEN__  // a browser calls again at its next frame; nothing may block there
                window->waitEvent(100);
#endif
                last = std::chrono::steady_clock::now();  // the clocks stand still while paused
                return true;
            }
            windowWasPaused = false;
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (e.frameSource) e.frame(std::function<float(Engine&)>(e.frameSource)(e));
            else e.frame(o.fixedStep > 0 ? o.fixedStep : frameTimeOfTicks(std::llround(std::min(dt, 0.1f) * kFrameTicksPerSecond)));
        } else {
            e.frame(e.frameSource ? std::function<float(Engine&)>(e.frameSource)(e) : 1.f / 60.f);
        }
        if (!e.pendingSceneError.empty()) {
            cannotGoOn(window != nullptr, e.pendingSceneError);
            rc = 1;
            return false;
        }
        bool go = true;
        for (auto& h : hooks)
            if (!h(e)) go = false;
        if (!go) return false;
        if (o.quitAfter >= 0 && e.clock.time >= o.quitAfter) return false;
        return !e.quitRequested();
    };
    auto finish = [&] {
        if (window) window->rememberPlace();
        e.window = nullptr;
        e.clearAll();
        e.renderer.reset();
        e.audio.reset();
        window.reset();
        SDL_Quit();
    };
#ifdef __EMSCRIPTEN__
    runFramesInBrowser(oneFrame, finish, window == nullptr || o.fixedStep > 0);
#else
    while (oneFrame()) {
    }
    finish();
#endif
    return rc;
}

}  // namespace gp
