// Test harness: the real engine, headless, on the virtual clock, with a fresh save directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"

namespace gp::test {

// Sets (or, with nullopt, unsets) an environment variable for one scope, restoring it after.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The game binary run headless (offscreen video, no sound device) with `args` added to its
// command line as they are written (quote paths yourself): its exit status (-1 when it did not
// exit normally), standard output and standard error.
struct GameRun {
    int status = -1;
    std::string out, err;
};
GameRun runGame(const std::string& args);
// The non-empty lines of `s` (a program's output), in order.
std::vector<std::string> nonEmptyLines(const std::string& s);

// An X server of its own (Xvfb) on a free display number, for tests in a real window; stopped
// when the object goes. start() returns false when Xvfb cannot be run.
class Xvfb {
public:
    Xvfb() = default;
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb();
    bool start();
    std::string display;  // ":N" once started

private:
    int pid_ = -1;
};

// A new folder under the system's temporary folder, removed with everything in it when the test
// process that made it ends (a forked child removes only its own); GRIMPAW_KEEP_TEST_DIRS=1
// keeps them, to look at a failed test's save and log.
std::string tempDir(const std::string& tag);
// Removes the folders this process made with tempDir now (a forked child calls it before _exit,
// which skips the removal at the end).
void removeOwnTempDirs();

// A fresh save directory holding `keys`, as an earlier launch would have left it.
std::string savedDir(const std::map<std::string, int>& keys);

// Runs of mode `mode` played by the autoplay player of the game the score board server
// re-simulates with (GRIMPAW_SCORE_GAME), under the player's name `name` (empty: the game's
// default): each run's score and its replay as the save keeps it (base64). Empty when that game
// is not named or did not play.
std::vector<std::pair<int, std::string>> recordedRuns(int runs, int seed, int mode, const std::string& name = {});

class Harness {
public:
    // `dataDir` empty = a fresh temporary one. `seed` seeds the one random generator.
    explicit Harness(std::string dataDir = {}, uint64_t seed = 7, bool draw = false);
    ~Harness();
    Engine& e() { return *engine; }
    // Steps whole frames of 1/60 s until `seconds` of game time have passed.
    void run(float seconds);
    void frames(int n);
    // Loads a scene from JSON text (objects, templates) with the engine's own classes.
    Scene* loadText(const std::string& json);
    Scene* load(const std::string& name) { return engine->loadSceneNow(name); }
    GameObject* find(const std::string& path) { return engine->find(path); }
    void tap(GameObject* o) { engine->input->tap(o); }
    bool logged(const std::string& needle) const;
    // Loads the main scene as a later launch does: language `sub` detected, the story seen,
    // `mode` selected.
    void launchGame(int language, int mode = 0);
    // Presses the title's start and steps frames until the run panel shows; returns it.
    GameObject* startRun();
    std::string dataDir;
    std::unique_ptr<Engine> engine;
};

}  // namespace gp::test
