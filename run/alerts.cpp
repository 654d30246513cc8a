/*
 * Shows short-lived marks over the run: each alert copies a template into the alert layer, places
 * the copy and hands it to the engine for timed destruction. Awake has to run first on the
 * instance in service, because it finds the layer and the audio player the alerts use. A miss also
 * reaches the run controller on the same root object to take time away.
 */
#include "run/alerts.h"

#include "platform/core/engine.h"
#include "run/run_controller.h"

namespace grimpaw {

// ---- ComboCount ----

const gp::Surface<ComboCount> ComboCount::kSurface{
    gp::required("text", &ComboCount::text),
};

void ComboCount::showCount(int num) {
    if (text) text->SetText(std::to_string(num));
}

// ---- RunAlerts ----

const gp::Surface<RunAlerts> RunAlerts::kSurface{
    singletonFields(),
    gp::required("arart_1Template", &RunAlerts::comboAlertTemplate),
    gp::required("arart_2Template", &RunAlerts::missMarkTemplate),
    gp::required("arart_3Template", &RunAlerts::fullLevelMarkTemplate),
    gp::required("arart_5Template", &RunAlerts::allClearAlertTemplate),
    gp::required("miss", &RunAlerts::miss),
    gp::required("syakin", &RunAlerts::comboSound),
};

void RunAlerts::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;  // a surplus copy, removed by the check
    parent = gameObject->root();
    audioSource = parent->get<gp::AudioPlayer>();
    // Alerts go into the run panel's alert layer, drawn under the straw-doll stage.
    alertLayer = parent->find("Alerts");
    // With no "Alerts" object the marks go directly under the root.
    if (!alertLayer) alertLayer = parent;
}

gp::GameObject* RunAlerts::markAt(gp::GameObject* tmpl, gp::GameObject* piece) {
    gp::GameObject* o = gp::E().Instantiate(tmpl, alertLayer);
    if (piece) o->setWorldPos(piece->worldPos());
    // Set after the world position, so the depth ends as 1 whatever the piece's own depth is.
    o->t.pos.z = 1;
    return o;
}

void RunAlerts::showCombo(int combo, gp::GameObject* piece) {
    gp::GameObject* o = markAt(comboAlertTemplate, piece);
    if (auto* t = o->get<ComboCount>()) t->showCount(combo);
    if (audioSource) audioSource->PlayOneShot(comboSound);
    gp::E().Destroy(o, 2.5f);
}

void RunAlerts::showMiss(gp::GameObject* piece) {
    if (audioSource) audioSource->PlayOneShot(miss);
    gp::GameObject* o = markAt(missMarkTemplate, piece);
    gp::E().Destroy(o, 0.5f);
    // Looked up at each miss; without a run controller on the root the mark still shows, but no
    // time is taken.
    if (auto* g = parent ? parent->get<RunController>() : nullptr) g->subtractTime(1);
}

void RunAlerts::showFullLevel(gp::GameObject* piece) {
    gp::GameObject* o = markAt(fullLevelMarkTemplate, piece);
    gp::E().Destroy(o, 2.5f);
}

void RunAlerts::showAllClear() {
    gp::GameObject* o = gp::E().Instantiate(allClearAlertTemplate, alertLayer);
    o->t.pos = {0, 0, 0};
    gp::E().Destroy(o, 3.f);
}

}  // namespace grimpaw
