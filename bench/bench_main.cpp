// grimpaw_bench: runs the Google Benchmark cases (frame cost, whole run), then the process-level
// probes, each in a fresh child process of this program running the game in a window on SDL's
// offscreen video driver (a window of the size the desktop game opens, with no screen):
//   startup  time from starting the process to the first interactive title frame
//   rss      peak resident memory of a whole first-launch session (boot, title, story, a run,
//            the results, back to the title) drawn at window size, with every font loaded
//   idle     CPU time per second of real time on the title with nothing happening, with the
//            game's own frame pacing
// and prints every figure as "name: value", one a line, on standard output. The benchmark
// library's own table goes to standard error.
//
//   grimpaw_bench [--no-probes] [--probes-only] [benchmark options]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/autoplay_player.h"
#include "bench/bench_common.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/render.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kHeadlessSeed = 7;  // the seed of the headless session the process figures play

bool titleInteractive(gp::Engine& e) {
    gp::GameObject* start = e.find("Title/Buttons/Start");
    return start && start->activeInHierarchy() && e.input->hitTest(start->worldPos()) == start;
}

gp::AppOptions windowOptions(const std::string& dataDir) {
    gp::AppOptions o;
    o.windowed = true;
    o.headless = false;
    o.dataDir = dataDir;
    o.configFile = dataDir + "/no-config.json";
    o.stateDir = dataDir + "/state";
    o.seed = 7;
    o.seedGiven = true;
    return o;
}

// ---- the child side of the probes ----

int probeStartup() {
    std::string dir = bench::scratchDir("startup");
    int rc = gp::runApp(windowOptions(dir), {[](gp::Engine& e) {
                            if (!titleInteractive(e) || !e.drawEnabled()) return true;
                            std::printf("ready\n");
                            std::fflush(stdout);
                            return false;
                        }});
    std::filesystem::remove_all(dir);
    return rc;
}

int probeRss() {
    std::string dir = bench::scratchDir("rss");
    gp::AppOptions o = windowOptions(dir);
    o.fixedStep = 1.f / 60.f;  // the frames of a whole session, drawn as fast as they go
    grimpaw::AutoPlayer::Settings s;
    s.runs = 1;
    s.out = nullptr;
    s.playSeconds = 20;  // a shorter run: it lets the clock run out after 20 s of play
    auto player = std::make_shared<grimpaw::AutoPlayer>(s);
    bool fonts = false;
    int rc = gp::runApp(o, {[&](gp::Engine& e) {
                            if (!fonts && e.activeScene() && e.activeScene()->name == "Game" && e.renderer) {
                                for (const char* f : {"jp_font", "ch_font", "ch_font2", "ko_font"})
                                    e.renderer->preloadFont(f);
                                fonts = true;
                            }
                            return player->frame(e);
                        }});
    std::filesystem::remove_all(dir);
    if (player->exitCode() != 0 || player->records().empty()) return 1;
    std::printf("done\n");
    return rc;
}

int probeIdle() {
    std::string dir = bench::scratchDir("idle");
    const double settle = 1.0, span = 4.0;
    Clock::time_point since{};
    Clock::time_point measureFrom{};
    rusage r0{};
    uint64_t frame0 = 0;
    double cpu = -1, fps = 0;
    int rc = gp::runApp(windowOptions(dir), {[&](gp::Engine& e) {
                            auto now = Clock::now();
                            if (since == Clock::time_point{}) {
                                if (titleInteractive(e)) since = now;
                                return true;
                            }
                            if (measureFrom == Clock::time_point{}) {
                                if (std::chrono::duration<double>(now - since).count() < settle) return true;
                                measureFrom = now;
                                getrusage(RUSAGE_SELF, &r0);
                                frame0 = e.clock.frame;
                                return true;
                            }
                            double el = std::chrono::duration<double>(now - measureFrom).count();
                            if (el < span) return true;
                            rusage r1{};
                            getrusage(RUSAGE_SELF, &r1);
                            auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
                            double used = (us(r1.ru_utime) - us(r0.ru_utime) + us(r1.ru_stime) - us(r0.ru_stime)) / 1e6;
                            cpu = used / el;
                            fps = (e.clock.frame - frame0) / el;
                            return false;
                        }});
    std::filesystem::remove_all(dir);
    if (cpu < 0) return 1;
    std::printf("idle %.6f %.2f\n", cpu, fps);
    return rc;
}

// Frame pacing in a window while a run is played at real speed: the wall time from one frame to
// the next over kPacedSeconds of the run, as "frames MEDIAN_MS P99_MS COUNT".
int probeFrames() {
    constexpr double kPacedSeconds = 10;
    std::string dir = bench::scratchDir("frames");
    grimpaw::AutoPlayer::Settings s;
    s.runs = 1;
    s.out = nullptr;
    auto player = std::make_shared<grimpaw::AutoPlayer>(s);
    std::vector<double> gaps;
    Clock::time_point last{}, since{};
    int rc = gp::runApp(windowOptions(dir), {[&](gp::Engine& e) {
                            bool go = player->frame(e);
                            auto now = Clock::now();
                            bool inRun = player->screen(e) == grimpaw::AutoPlayer::Screen::Run;
                            if (inRun && since == Clock::time_point{}) since = now;
                            if (inRun && last != Clock::time_point{})
                                gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                            last = inRun ? now : Clock::time_point{};
                            if (since != Clock::time_point{} && std::chrono::duration<double>(now - since).count() > kPacedSeconds)
                                return false;
                            return go;
                        }});
    std::filesystem::remove_all(dir);
    if (gaps.size() < 60) return 1;
    std::sort(gaps.begin(), gaps.end());
    std::printf("frames %.3f %.3f %zu\n", gaps[gaps.size() / 2], gaps[gaps.size() * 99 / 100], gaps.size());
    return rc;
}

// The game time a real `grimpaw --headless --autoplay --seed 7` session simulates (boot, title,
// story, a run, results, back to the title): the same session in this process, with its own
// player, as "sim SECONDS".
int probeHeadless() {
    std::string dir = bench::scratchDir("headless");
    gp::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = dir;
    o.configFile = dir + "/no-config.json";
    o.seed = kHeadlessSeed;
    o.seedGiven = true;
    grimpaw::AutoPlayer::Settings s;
    s.runs = 1;
    s.out = nullptr;
    auto player = std::make_shared<grimpaw::AutoPlayer>(s);
    double sim = 0;
    int rc = gp::runApp(o, {[&](gp::Engine& e) {
                            sim = e.clock.time;
                            return player->frame(e);
                        }});
    std::filesystem::remove_all(dir);
    if (player->exitCode() != 0 || player->records().empty()) return 1;
    std::printf("sim %.6f\n", sim);
    return rc;
}

// ---- the parent side ----

struct ChildResult {
    int status = -1;
    std::vector<std::pair<double, std::string>> lines;  // seconds since the spawn, line
    long maxRssKb = 0;
    double seconds = 0;  // from the spawn to the exit
};

// Where the probes' windows open: SDL's offscreen driver (no screen at all), or an X display
// (a virtual one, Xvfb, drawn by Mesa's software OpenGL or SDL's software renderer).
struct ProbeScreen {
    std::string suffix;   // added to the figures' names
    std::string display;  // empty: the offscreen driver
};

ChildResult spawnArgs(const std::vector<std::string>& args, const ProbeScreen& screen);

ChildResult spawnProbe(const std::string& probe, const ProbeScreen& screen) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return spawnArgs({self, "--probe", probe}, screen);
}

// Runs `args` (the program first) with the screen's video driver and the dummy audio driver,
// collecting its output lines with their times since the start and its peak memory.
ChildResult spawnArgs(const std::vector<std::string>& argsIn, const ProbeScreen& screen) {
    ChildResult res;
    std::vector<std::string> args = argsIn;
    int fds[2];
    if (pipe(fds) != 0) return res;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (screen.display.empty()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", screen.display.c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t pid = 0;
    auto t0 = Clock::now();
    int err = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return res;
    }
    std::string buf;
    char chunk[512];
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        double at = std::chrono::duration<double>(Clock::now() - t0).count();
        buf.append(chunk, chunk + n);
        size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            res.lines.push_back({at, buf.substr(0, nl)});
            buf.erase(0, nl + 1);
        }
    }
    close(fds[0]);
    rusage ru{};
    int status = 0;
    wait4(pid, &status, 0, &ru);
    res.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    res.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    res.maxRssKb = ru.ru_maxrss;
    return res;
}

// A virtual X display for the probes, started on the first free display number; its process
// is ended by stopXvfb. Null when Xvfb is not installed or does not come up.
struct Xvfb {
    pid_t pid = 0;
    std::string display;
};

Xvfb startXvfb() {
    Xvfb x;
    const char* exe = "/usr/bin/Xvfb";
    if (access(exe, X_OK) != 0) return x;
    for (int n = 90; n < 110; ++n) {
        std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(sock) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        std::string disp = ":" + std::to_string(n);
        std::vector<std::string> args = {exe, disp, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int err = posix_spawn(&pid, exe, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (err != 0) return x;
        for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i) usleep(30000);
        if (!std::filesystem::exists(sock)) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return x;
        }
        x.pid = pid;
        x.display = disp;
        return x;
    }
    return x;
}

void stopXvfb(Xvfb& x) {
    if (!x.pid) return;
    kill(x.pid, SIGTERM);
    waitpid(x.pid, nullptr, 0);
    x.pid = 0;
}

void runProbes(const ProbeScreen& screen) {
    const std::string& sx = screen.suffix;
    // Startup: the median of three, as the first may pay for a cold disk cache.
    std::vector<double> starts;
    for (int i = 0; i < 3; ++i) {
        ChildResult r = spawnProbe("startup", screen);
        for (auto& [at, line] : r.lines)
            if (line == "ready") starts.push_back(at * 1000);
    }
    if (!starts.empty()) {
        std::sort(starts.begin(), starts.end());
        bench::figure("startup_ms" + sx, starts[starts.size() / 2]);
        bench::figure("startup_ms_best" + sx, starts.front());
    } else {
        std::cerr << "grimpaw_bench: the startup probe never reached the title" << sx << "\n";
    }
    ChildResult rss = spawnProbe("rss", screen);
    bool done = std::any_of(rss.lines.begin(), rss.lines.end(), [](auto& l) { return l.second == "done"; });
    if (done) bench::figure("peak_rss_mb" + sx, rss.maxRssKb / 1024.0);
    else std::cerr << "grimpaw_bench: the memory probe did not finish its run" << sx << "\n";
    ChildResult idle = spawnProbe("idle", screen);
    for (auto& [at, line] : idle.lines) {
        double cpu = 0, fps = 0;
        if (std::sscanf(line.c_str(), "idle %lf %lf", &cpu, &fps) == 2) {
            bench::figure("idle_cpu_percent" + sx, cpu * 100);
            bench::figure("idle_fps" + sx, fps);
        }
    }
    if (!bench::figures().count("idle_cpu_percent" + sx)) std::cerr << "grimpaw_bench: the idle probe failed" << sx << "\n";
    ChildResult frames = spawnProbe("frames", screen);
    for (auto& [at, line] : frames.lines) {
        double med = 0, p99 = 0;
        int n = 0;
        if (std::sscanf(line.c_str(), "frames %lf %lf %d", &med, &p99, &n) == 3) {
            bench::figure("frame_ms_median" + sx, med);
            bench::figure("frame_ms_p99" + sx, p99);
        }
    }
    if (!bench::figures().count("frame_ms_p99" + sx)) std::cerr << "grimpaw_bench: the frame pacing probe failed" << sx << "\n";
}

// The real headless process: `grimpaw --headless --autoplay` (beside this program), its speed in
// simulated seconds per wall second from exec to exit and its peak memory.
void runHeadlessProcess() {
    double sim = 0;
    for (auto& [at, line] : spawnProbe("headless", ProbeScreen{}).lines) std::sscanf(line.c_str(), "sim %lf", &sim);
    std::string game = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "grimpaw").string();
    if (sim <= 0 || access(game.c_str(), X_OK) != 0) {
        std::cerr << "grimpaw_bench: the headless process figures need " << game << " and the session's length\n";
        return;
    }
    double best = 1e30;
    long rss = 0;
    for (int i = 0; i < 3; ++i) {
        ChildResult r = spawnArgs({game, "--headless", "--autoplay", "--seed", std::to_string(kHeadlessSeed)}, ProbeScreen{});
        if (r.status != 0 || r.lines.empty()) {
            std::cerr << "grimpaw_bench: grimpaw --headless --autoplay failed\n";
            return;
        }
        best = std::min(best, r.seconds);
        rss = std::max(rss, r.maxRssKb);
    }
    bench::figure("headless_sim_seconds", sim);
    bench::figure("headless_process_speed", sim / best);
    bench::figure("headless_peak_rss_mb", rss / 1024.0);
}

void runProbes() {
    runHeadlessProcess();
    runProbes(ProbeScreen{"", ""});
    Xvfb x = startXvfb();
    if (x.pid) {
        runProbes(ProbeScreen{"_xvfb", x.display});
        stopXvfb(x);
    } else {
        std::cerr << "grimpaw_bench: no Xvfb: the window figures under X are left out\n";
    }
}

void printFigures() {
    // Frame figures in the order of N, then the rest.
    const auto& f = bench::figures();
    auto show = [](const std::string& k, double v) {
        if (v == (long long)v && std::abs(v) < 1e12) std::printf("%s: %lld\n", k.c_str(), (long long)v);
        else std::printf("%s: %.3f\n", k.c_str(), v);
    };
    std::vector<std::string> order;
    for (const char* n : {"35", "50", "100", "150", "200", "400"})
        for (const char* p : {"grimpaws_", "frame_us_", "bare_step_us_", "solid_step_us_", "frame_ratio_", "frame_ratio_solid_"})
            order.push_back(std::string(p) + n);
    for (auto& k : order)
        if (f.count(k)) show(k, f.at(k));
    if (f.count("frame_us_50") && f.count("frame_us_400") && f.count("bare_step_us_50") && f.count("bare_step_us_400")) {
        // Above 1: the game frame grows faster with N than the bare step does.
        double growth = (f.at("frame_us_400") / f.at("frame_us_50")) / (f.at("bare_step_us_400") / f.at("bare_step_us_50"));
        show("frame_growth_vs_bare_50_400", growth);
    }
    for (auto& [k, v] : f)
        if (std::find(order.begin(), order.end(), k) == order.end()) show(k, v);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) {
        std::string p = argv[2];
        if (p == "startup") return probeStartup();
        if (p == "rss") return probeRss();
        if (p == "idle") return probeIdle();
        if (p == "frames") return probeFrames();
        if (p == "headless") return probeHeadless();
        std::fprintf(stderr, "grimpaw_bench: unknown probe '%s'\n", p.c_str());
        return 2;
    }
    bool probes = true, benches = true;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-probes") == 0) probes = false;
        else if (std::strcmp(argv[i], "--probes-only") == 0) benches = false;
        else rest.push_back(argv[i]);
    }
    int n = (int)rest.size();
    if (benches) {
        benchmark::Initialize(&n, rest.data());
        if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
        // The library's table goes to standard error; standard output carries the figures only.
        benchmark::ConsoleReporter table;
        table.SetOutputStream(&std::cerr);
        table.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&table);
        benchmark::Shutdown();
    }
    if (probes) runProbes();
    printFigures();
    return 0;
}
