/*
 * Creates the jar's pieces and special cats from templates, each at a random x in the spawn area.
 * Waking looks up the run controller on the root object, and the drops then work through it: its
 * all-clear flag sets a Grimpaw's height, and its clearCatsAlive count rises with each chain-clear
 * cat. Without a controller, pieces start at the top and nothing is counted.
 */
#include "run/spawner.h"

#include "platform/core/engine.h"
#include "run/piece.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- Spawner ----

const gp::Surface<Spawner> Spawner::kSurface{
    singletonFields(),
    gp::required("CatPlice", &Spawner::spawnArea),
    gp::required("obakeTemplate", &Spawner::pieceTemplate),
    gp::required("obakeTemplate_clear", &Spawner::chainClearCatTemplate),
    gp::required("obakeTemplate_all", &Spawner::allClearCatTemplate),
};

void Spawner::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;  // a surplus copy, removed by the check
    parent = gameObject->root();
    runController = parent->get<RunController>();
}

void Spawner::dropPiece(int kinds) {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(pieceTemplate, spawnArea);
    // With allClearActive set, the piece starts at y -300 instead of 270.
    bool low = runController && runController->allClearActive;
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    o->t.pos = {x, low ? kSpawnBox.bottom : kSpawnBox.top, 0};
    int kind = e.random.range(0, kinds);
    if (auto* g = o->get<GhostCat>()) g->setKind(kind);
}

void Spawner::dropChainClearCat() {
    auto& e = gp::E();
    // Pairs with ChainClearCat::tap, which takes this one off again; an all-clear tap resets the
    // count to 0.
    if (runController) runController->clearCatsAlive += 1;
    gp::GameObject* o = e.Instantiate(chainClearCatTemplate, spawnArea);
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    float y = e.random.range(kSpawnBox.bottom, kSpawnBox.clearCatTop);
    o->t.pos = {x, y, 0};
}

void Spawner::dropAllClearCat() {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(allClearCatTemplate, spawnArea);
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    o->t.pos = {x, kSpawnBox.bottom, 0};
}

}  // namespace grimpaw
