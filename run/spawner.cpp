/*
 * Creates the jar's pieces from templates as children of CatPlice, whose children a tapped
 * all-clear cat collects, so a piece parented elsewhere would escape it. The run controller found
 * on the root at Awake supplies the refill flag and holds the chain-clear count.
 */
#include "run/spawner.h"

#include "platform/engine.h"
#include "run/piece.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- Game1 ----

const gp::Surface<Game1> Game1::kSurface{
    singletonFields(),
    gp::required("CatPlice", &Game1::CatPlice),
    gp::required("obakeTemplate", &Game1::obakeTemplate),
    gp::required("obakeTemplate_clear", &Game1::obakeTemplate_clear),
    gp::required("obakeTemplate_all", &Game1::obakeTemplate_all),
    gp::field("mode_kind", &Game1::mode_kind),
};

void Game1::Awake() {
    SingletonBehaviour::Awake();
    // Leaves parent and CashGameMode null on the surplus copy.
    if (Instance() != this) return;  // a surplus copy, removed by the check
    parent = gameObject->root();
    CashGameMode = parent->get<Game_mode>();
}

void Game1::CreateObake(int kinds) {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(obakeTemplate, CatPlice);
    // With all_clea set the piece starts at -300 instead of 270; without a controller it starts at
    // the top.
    bool low = CashGameMode && CashGameMode->all_clea;
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    o->t.pos = {x, low ? kSpawnBox.bottom : kSpawnBox.top, 0};
    int kind = e.random.range(0, kinds);
    if (auto* g = o->get<Grimpaw>()) g->SetKind(kind);
}

void Game1::ClearKodoku() {
    auto& e = gp::E();
    // Counted at creation; the cat's own tap takes one off, an all-clear tap resets the count to
    // zero.
    if (CashGameMode) CashGameMode->clea_kodoku_count += 1;
    gp::GameObject* o = e.Instantiate(obakeTemplate_clear, CatPlice);
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    float y = e.random.range(kSpawnBox.bottom, kSpawnBox.clearCatTop);
    o->t.pos = {x, y, 0};
}

// Touches no controller count, unlike ClearKodoku.
void Game1::AllKodoku() {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(obakeTemplate_all, CatPlice);
    float x = e.random.range(kSpawnBox.left, kSpawnBox.right);
    o->t.pos = {x, kSpawnBox.bottom, 0};
}

}  // namespace grimpaw
