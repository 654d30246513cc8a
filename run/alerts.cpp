/*
 * Shows short-lived alerts during a run. Each alert is a copy of a template placed in the alert
 * layer and handed to the engine for destruction after a fixed delay, so nothing here keeps track
 * of it. Awake finds the layer and the audio player, and must have run before an alert is asked
 * for. Miss also reaches the run controller on the root object to take time off.
 */
#include "run/alerts.h"

#include "platform/engine.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- Text_arart1 ----

const gp::Surface<Text_arart1> Text_arart1::kSurface{
    gp::required("text", &Text_arart1::text),
};

void Text_arart1::Count(int num) {
    if (text) text->SetText(std::to_string(num));
}

// ---- Game2 ----

const gp::Surface<Game2> Game2::kSurface{
    singletonFields(),
    gp::required("arart_1Template", &Game2::arart_1Template),
    gp::required("arart_2Template", &Game2::arart_2Template),
    gp::required("arart_3Template", &Game2::arart_3Template),
    gp::required("arart_5Template", &Game2::arart_5Template),
    gp::required("miss", &Game2::miss),
    gp::required("syakin", &Game2::syakin),
};

void Game2::Awake() {
    SingletonBehaviour::Awake();
    if (Instance() != this) return;  // a surplus copy, removed by the check
    parent = gameObject->root();
    audioSource = parent->get<gp::AudioPlayer>();
    // Alerts go into the run panel's alert layer, drawn under the straw-doll stage.
    alerts = parent->find("Alerts");
    if (!alerts) alerts = parent;
}

gp::GameObject* Game2::markAt(gp::GameObject* tmpl, gp::GameObject* ob) {
    gp::GameObject* o = gp::E().Instantiate(tmpl, alerts);
    if (ob) o->setWorldPos(ob->worldPos());
    // Set after the move, which would otherwise leave the mark with the depth of `ob`.
    o->t.pos.z = 1;
    return o;
}

void Game2::Se_com(int conbo, gp::GameObject* ob) {
    gp::GameObject* o = markAt(arart_1Template, ob);
    if (auto* t = o->get<Text_arart1>()) t->Count(conbo);
    if (audioSource) audioSource->PlayOneShot(syakin);
    gp::E().Destroy(o, 2.5f);
}

// The mark lasts half a second. The penalty is Subtime(1), and is left out when the root object
// carries no Game_mode.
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

// This alert belongs to no single object, so it sits at the layer's origin, and stays three
// seconds.
void Game2::ZenkesiArart() {
    gp::GameObject* o = gp::E().Instantiate(arart_5Template, alerts);
    o->t.pos = {0, 0, 0};
    gp::E().Destroy(o, 3.f);
}

}  // namespace grimpaw
