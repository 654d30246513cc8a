#include "run/spawner.h"

#include "platform/binder.h"
#include "platform/engine.h"
#include "run/game_mode.h"
#include "run/grimpaw.h"
#include "run/run_texts.h"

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

// ---- Game2 ----

void Game2::bind(gp::Binder& b) {
    SingletonBehaviour::bind(b);
    b.ref("arart_1Template", arart_1Template);
    b.ref("arart_2Template", arart_2Template);
    b.ref("arart_3Template", arart_3Template);
    b.ref("arart_5Template", arart_5Template);
    b.asset("miss", miss);
    b.asset("syakin", syakin);
}

void Game2::Awake() {
    SingletonBehaviour::Awake();
    if (!gp::E().liveComponent(serial())) return;
    parent = gameObject->root();
    audioSource = parent->get<gp::AudioPlayer>();
    // Alerts go into the run panel's alert layer, drawn under the straw-doll stage.
    alerts = parent->find("Alerts");
    if (!alerts) alerts = parent;
}

gp::GameObject* Game2::markAt(gp::GameObject* tmpl, gp::GameObject* ob) {
    gp::GameObject* o = gp::E().Instantiate(tmpl, alerts);
    if (ob) o->setWorldPos(ob->worldPos());
    o->t.pos.z = 1;
    return o;
}

void Game2::Se_com(int conbo, gp::GameObject* ob) {
    gp::GameObject* o = markAt(arart_1Template, ob);
    if (auto* t = o->get<Text_arart1>()) t->Count(conbo);
    if (audioSource) audioSource->PlayOneShot(syakin);
    gp::E().Destroy(o, 2.5f);
}

void Game2::Miss(gp::GameObject* ob) {
    if (audioSource) audioSource->PlayOneShot(miss);
    gp::GameObject* o = markAt(arart_2Template, ob);
    gp::E().Destroy(o, 0.5f);
    if (auto* g = parent ? parent->get<Game_mode>() : nullptr) g->Subtime(1);
}

void Game2::MaxKodoku(gp::GameObject* ob) {
    gp::GameObject* o = markAt(arart_3Template, ob);
    gp::E().Destroy(o, 2.5f);
}

void Game2::ZenkesiArart() {
    gp::GameObject* o = gp::E().Instantiate(arart_5Template, alerts);
    o->t.pos = {0, 0, 0};
    gp::E().Destroy(o, 3.f);
}

}  // namespace grimpaw
