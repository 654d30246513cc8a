#include "run/spawner.h"

#include "platform/binder.h"
#include "platform/engine.h"
#include "run/piece.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- Game1 ----

void Game1::bind(gp::Binder& b) {
    SingletonBehaviour::bind(b);
    b.ref("CatPlice", CatPlice);
    b.ref("obakeTemplate", obakeTemplate);
    b.ref("obakeTemplate_clear", obakeTemplate_clear);
    b.ref("obakeTemplate_all", obakeTemplate_all);
    b.value("mode_kind", mode_kind);
}

void Game1::Awake() {
    SingletonBehaviour::Awake();
    if (!gp::E().liveComponent(serial())) return;  // a surplus copy, removed by the check
    parent = gameObject->root();
    CashGameMode = parent->get<Game_mode>();
}

void Game1::CreateObake(int kinds) {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(obakeTemplate, CatPlice);
    bool low = CashGameMode && CashGameMode->all_clea;
    float x = e.random.range(-175.f, 175.f);
    o->t.pos = {x, low ? -300.f : 270.f, 0};
    int kind = e.random.range(0, kinds);
    if (auto* g = o->get<Grimpaw>()) g->SetKind(kind);
}

void Game1::ClearKodoku() {
    auto& e = gp::E();
    if (CashGameMode) CashGameMode->clea_kodoku_count += 1;
    gp::GameObject* o = e.Instantiate(obakeTemplate_clear, CatPlice);
    float x = e.random.range(-175.f, 175.f);
    float y = e.random.range(-300.f, 100.f);
    o->t.pos = {x, y, 0};
}

void Game1::AllKodoku() {
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(obakeTemplate_all, CatPlice);
    float x = e.random.range(-175.f, 175.f);
    o->t.pos = {x, -300.f, 0};
}

}  // namespace grimpaw
