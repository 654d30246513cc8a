/*
 * Sets up what the tests run in: scratch folders, environment variables, child processes and an
 * engine stepped by hand. tempDir records a folder under the id of the process that made it, so
 * removal, on request or at process exit, leaves those of a parent or a forked child alone.
 * Harness builds an engine on such a folder, or on one it is given, and game time then moves on
 * through frames of 1/60 s. The helpers that prepare a save flush it before another process or
 * engine opens the folder.
 */
#include "harness.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/core/base64.h"
#include "platform/render/render.h"
#include "platform/storage/assets.h"
#include "platform/storage/files.h"
#include "platform/storage/store.h"
#include "replay/best_runs.h"

namespace gp::test {

// Keeps the pointer `name`, not a copy, so the text must outlive the object. Two objects for the
// same name have to end in reverse order, or the wrong value is put back.
EnvVar::EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv, which may overwrite the text getenv points to.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}
EnvVar::~EnvVar() {
    // A variable that did not exist before is unset again instead of being left empty, since
    // getenv tells the two apart.
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
}

GameRun runGame(const std::string& args) {
    // popen hands back a single stream, so standard error goes through a file of its own.
    std::string errDir = tempDir("err"), errFile = errDir + "/stderr.txt";
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" GRIMPAW_BINARY "' " + args + " 2>'" + errFile + "'";
    GameRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        // pclose waits for the command to end, so the error file is complete when it is read
        // below. If popen failed, `status` keeps its initial -1.
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream f(errFile);
        r.err.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // With an error code, a failed removal does not throw and the result is still returned.
    std::error_code ec;
    std::filesystem::remove_all(errDir, ec);
    return r;
}

std::vector<std::string> nonEmptyLines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    // "a\n\nb" gives "a" and "b": the last line needs no newline, and a line holding just spaces
    // counts as non-empty.
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) v.push_back(l);
    return v;
}

bool Xvfb::start() {
    // The pipe brings the display number back from the child.
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The write end stays open across execlp, and its number tells Xvfb where to write.
        std::string fd = std::to_string(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               (char*)nullptr);
        // Reached when execlp fails. _exit skips the static destructors and stdio buffers copied
        // from the parent, and closing the pipe ends the parent's read.
        _exit(127);
    }
    // The parent's copy of the write end must go before the read loop, or a child that dies would
    // never show as end of file.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // End of file without a digit means Xvfb did not come up. `pid_` stays set, so the destructor
    // still collects the child.
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}

Xvfb::~Xvfb() {
    // The test matters because kill with -1, the value before start() and after a failed fork,
    // would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

namespace {
// The folders tempDir made, removed at the end of the process that made them.
struct TempDirs {
    // A forked child inherits a copy of this list, which is why the process id is kept with the
    // path.
    std::vector<std::pair<pid_t, std::filesystem::path>> made;  // by the process that made each
    ~TempDirs() { removeOwnTempDirs(); }
};
TempDirs& tempDirs() {
    static TempDirs dirs;
    return dirs;
}
}  // namespace

void removeOwnTempDirs() {
    const char* keep = std::getenv("GRIMPAW_KEEP_TEST_DIRS");
    // Unset, empty and "0" all mean remove; other values keep the folders, even on an explicit
    // call.
    if (keep && *keep && std::string(keep) != "0") return;
    auto& made = tempDirs().made;
    for (auto& [pid, p] : made) {
        if (pid != getpid()) continue;  // a forked child leaves its parent's folders alone
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
    }
    // Dropping the entries makes a second call do nothing. In a forked child this changes the
    // child's copy of the list alone.
    std::erase_if(made, [](auto& d) { return d.first == getpid(); });
}

std::string tempDir(const std::string& tag) {
    // A folder no one has used: the process id keeps a forked child (which inherits the random
    // state) from drawing the parent's next name, and a name already taken is drawn again.
    static std::mt19937_64 rng{std::random_device{}()};
    TempDirs& dirs = tempDirs();
    for (;;) {
        auto p = std::filesystem::path(tempFolder()) /
                 ("grimpaw-test-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(rng()));
        // create_directories returns false for a folder that already exists, which sends the loop
        // round for another name; other errors throw.
        if (std::filesystem::create_directories(p)) {
            dirs.made.emplace_back(getpid(), p);
            return p.string();
        }
    }
}

std::vector<std::pair<int, std::string>> recordedRuns(int runs, int seed, int mode, const std::string& name) {
    std::vector<std::pair<int, std::string>> out;
    const char* game = std::getenv("GRIMPAW_SCORE_GAME");
    if (!game || !*game) return out;
    std::string dir = tempDir("recorded-runs"), save;
    if (!name.empty()) {  // the runs' replays name the player the save names
        save = " --data-dir '" + dir + "/data'";
        std::filesystem::create_directories(dir + "/data");
        Log quiet;
        quiet.quiet = true;
        Store s(dir + "/data/save.db", quiet);
        s.SetString("NAME", name);
        // The game is a separate process, so the name has to be on disk before the command starts.
        EXPECT_TRUE(s.Flush());
    }
    std::string cmd = std::string("'") + game + "' --headless --autoplay" + save + " --runs " + std::to_string(runs) + " --seed " +
                      std::to_string(seed) + " --mode " + std::to_string(mode) + " --replays '" + dir + "/replays' > '" +
                      dir + "/lines' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream lines(dir + "/lines");
        std::vector<std::string> files;
        for (auto& f : std::filesystem::directory_iterator(dir + "/replays")) files.push_back(f.path().string());
        // Directory order is unspecified. Line i of the output is paired with file i by name, so
        // the file names must sort as text in the order of the runs.
        std::sort(files.begin(), files.end());
        std::string line;
        // Stops at the shorter of the two lists, so a score without a replay, or the reverse, is
        // left out.
        for (size_t i = 0; std::getline(lines, line) && i < files.size(); ++i) {
            std::ifstream f(files[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            out.push_back({nlohmann::json::parse(line)["score"].get<int>(), gp::toBase64(bytes)});
        }
    }
    std::filesystem::remove_all(dir);
    return out;
}

std::string savedDir(const std::map<std::string, int>& keys) {
    std::string dir = tempDir("saved");
    Log quiet;
    quiet.quiet = true;
    Store s(dir + "/save.db", quiet);
    for (auto& [k, v] : keys) s.SetInt(k, v);
    EXPECT_TRUE(s.Flush());
    return dir;
}

Harness::Harness(std::string dir, uint64_t seed, bool draw) {
    dataDir = dir.empty() ? tempDir("data") : dir;
    engine = std::make_unique<Engine>();
    engine->log.quiet = true;
    setupHeadlessEngine(*engine, dataDir, seed);
    if (draw) {
        engine->renderer = makeSdlRenderer(*engine, nullptr, 750, 1334);
        engine->setDrawEnabled(true);
    }
}

// The objects are cleared while `engine` still points to the whole engine. The data folder stays,
// so another Harness can open it as a later launch would.
Harness::~Harness() {
    engine->clearAll();
    engine.reset();
}

void Harness::run(float seconds) {
    // Rounds to the nearest frame, because truncating would lose one to float error: 0.7f * 60 is
    // just under 42 and would give 41.
    int n = (int)std::lround(seconds * 60.0);
    for (int i = 0; i < n; ++i) engine->frame(1.f / 60.f);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1.f / 60.f);
}

Scene* Harness::loadText(const std::string& json) {
    auto loaded = loadSceneText(*engine, "Test", json, engine->assetDir + "/scenes");
    // Same path as a real load: replace what is loaded and create every object.
    struct Access : Engine {};
    return engine->activateForTests(loaded);
}

// The keys are stored before the load so that the scene's objects can find them as they wake; the
// two frames then let their Start and first updates run.
void Harness::launchGame(int language, int mode) {
    Store& st = *engine->store;
    st.SetInt("STARTSUB", 1);
    st.SetInt("SUB", language);
    st.SetInt("STORY", 1);
    st.SetInt("MODE", mode);
    st.Flush();
    load("Game");
    frames(2);
}

GameObject* Harness::startRun() {
    tap(find("Title/Buttons/Start"));
    GameObject* panel = find("Run");
    // Gives up after 120 frames, two seconds of game time, so the panel returned may still be
    // hidden and the caller should check it.
    for (int i = 0; i < 120 && !panel->activeSelf(); ++i) frames(1);
    return panel;
}

// Matches part of a line, among the lines the engine's log holds at the time of the call.
bool Harness::logged(const std::string& needle) const {
    for (auto& l : engine->log.lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace gp::test
