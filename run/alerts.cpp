#include "run/alerts.h"

#include "platform/binder.h"
#include "platform/engine.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- Text_arart1 ----

void Text_arart1::bind(gp::Binder& b) { b.ref("text", text); }

void Text_arart1::Count(int num) {
    if (text) text->SetText(std::to_string(num));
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
