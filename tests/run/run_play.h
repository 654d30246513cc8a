// A run started from the title, played headless on the real main scene: its clock, its jar and
// Grimpaws laid out by hand, and pictures of it.
#pragma once

#include <string>

#include "harness.h"
#include "platform/core/audio.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "state/game_manager.h"

namespace gp::test {

// A run started from the title's start button, on a save prepared beforehand.
struct RunPlay {
    Harness h;
    grimpaw::GameManager* gm = nullptr;
    grimpaw::RunController* run = nullptr;
    double t0 = 0;  // when the run panel was shown

    explicit RunPlay(int mode, int language = 0, bool draw = false, uint64_t seed = 7) : h(std::string{}, seed, draw) {
        if (draw) h.e().setDrawEnabled(false);  // drawn only for screenshots
        h.launchGame(language, mode);
        gm = grimpaw::GameManager::instance();
        GameObject* panel = h.startRun();
        t0 = h.e().clock.time;
        run = panel->get<grimpaw::RunController>();
    }
    // Steps frames until `s` seconds after the run panel was shown.
    void until(double s) {
        while (h.e().clock.time < t0 + s - 1e-6) h.frames(1);
    }
    int shots(const std::string& clip) { return h.e().audio->shots(clip); }
    GameObject* find(const std::string& p) {
        GameObject* o = h.find(p);
        EXPECT_NE(o, nullptr) << p;
        return o;
    }
    std::string text(const std::string& p) { return find(p)->get<Label>()->text; }
    GameObject* spawnArea() { return h.find("Run/Bin/CatPlice"); }
    size_t census() {
        size_t n = 0;
        for (int k = 0; k < 5; ++k) n += h.e().FindGameObjectsWithTag("Obake_" + std::to_string(k)).size();
        return n;
    }
    // Stops the per-frame step (as the straw-doll stage does), for a jar laid out by hand.
    void freeze() { run->inStrawDoll = true; }
    void clearJar() {
        for (auto& c : spawnArea()->children()) h.e().Destroy(c.get());
        h.frames(1);
    }
    // A Grimpaw of `kind` and `level` at (x, y) of the jar.
    grimpaw::GhostCat* piece(int kind, int level, float x, float y) {
        grimpaw::Spawner::instance()->dropPiece(kind + 1);
        GameObject* o = spawnArea()->children().back().get();
        grimpaw::GhostCat* g = o->get<grimpaw::GhostCat>();
        g->setKind(kind);
        g->level = level;
        g->showLevel();
        o->t.pos = {x, y, 0};
        return g;
    }
    std::string shotsDir;  // where shot() writes
    // A picture of the frame as NAME.png in shotsDir.
    void shot(const std::string& name) {
        h.e().setDrawEnabled(true);
        h.frames(1);
        h.e().renderer->savePNG(shotsDir + "/" + name + ".png");
        h.e().setDrawEnabled(false);
    }
};

constexpr float kFloor = -335.f + 27.f;  // centre of a first-size Grimpaw resting on the jar's floor

}  // namespace gp::test
