/*
 * Keeps a process-wide table of named results and drives the game for the benchmarks in steps of
 * 1/60 s. A Game sets up its engine on a randomly named save folder and tears both down in its
 * destructor. startRun() loads the scene, taps start and steps frames until pieces appear; the
 * lookups search the engine's scenes as the last step left them.
 */
#include "bench/bench_common.h"

#include <filesystem>
#include <random>
#include <vector>

#include "platform/core/app.h"
#include "platform/storage/files.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/storage/store.h"

namespace bench {

namespace {
std::map<std::string, double>& table() {
    static std::map<std::string, double> t;
    return t;
}

// Depth-first, an object before its children, so the first match in tree order wins.
gp::Component* findComponent(gp::GameObject* o, const std::string& type) {
    if (auto* c = o->getByName(type)) return c;
    for (auto& ch : o->children())
        if (auto* c = findComponent(ch.get(), type)) return c;
    return nullptr;
}
}  // namespace

void figure(const std::string& name, double value) { table()[name] = value; }
const std::map<std::string, double>& figures() { return table(); }

std::string scratchDir(const std::string& tag) {
    std::random_device rd;
    auto p = std::filesystem::path(gp::tempFolder()) / ("grimpaw-bench-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p.string();
}

Game::Game(uint64_t seed, bool storySeen) {
    dataDir = scratchDir("data");
    engine = std::make_unique<gp::Engine>();
    engine->log.quiet = true;
    gp::setupHeadlessEngine(*engine, dataDir, seed);
    if (storySeen) {
        // A player who has seen the story once: start goes straight to the run.
        engine->store->SetInt("STORY", 1);
        engine->store->Flush();
    }
}

Game::~Game() {
    // The engine goes before the folder, so whatever it may write while shutting down does not
    // land in a directory already removed.
    engine->clearAll();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void Game::frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1.f / 60.f);
}

bool Game::startRun() {
    engine->loadSceneNow("Game");
    frames(30);
    gp::GameObject* start = engine->find("Title/Buttons/Start");
    if (!start) return false;
    engine->input->tap(start);
    // At most 600 frames, 10 s of game time. The count is checked after each frame, so the wait
    // ends on the first one that shows a piece.
    for (int i = 0; i < 60 * 10; ++i) {
        frames(1);
        if (grimpaws() > 0) return true;
    }
    return false;
}

int Game::grimpaws() {
    int n = 0;
    for (int k = 0; k < 5; ++k) n += (int)engine->FindGameObjectsWithTag("Obake_" + std::to_string(k)).size();
    return n;
}

gp::Component* Game::component(const std::string& type) {
    for (auto& s : engine->scenes)
        for (auto& r : s->roots)
            if (auto* c = findComponent(r.get(), type)) return c;
    return nullptr;
}

}  // namespace bench
