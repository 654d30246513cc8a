#include "run/special_cats.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"

namespace grimpaw {

namespace {

// What a special cat has begun to remove takes no more taps: its own payout has been counted,
// and a chain or a clear started now would be cut short when it goes.
void stopTapsOf(gp::GameObject* o) {
    if (auto* g = o->get<GhostCat>()) g->removalBegun();
    if (auto* c = o->get<ChainClearCat>()) c->removalBegun();
    if (auto* a = o->get<AllClearCat>()) a->removalBegun();
}

bool runOver(const RunController* run) { return run && run->runEnded(); }

}  // namespace

// ---------------- chain-clear cat ----------------

const gp::Surface<ChainClearCat> ChainClearCat::kSurface{
    gp::optional("Game_mode_", &ChainClearCat::runPanel),
    gp::method("Tap_clear", &ChainClearCat::tap),
};

void ChainClearCat::Awake() {
    runPanel = gameObject->root();
    runController = runPanel->get<RunController>();
}

void ChainClearCat::OnEnable() {
    // Shown again after its jar was hidden: the contacts are reported anew.
    touching.clear();
}

void ChainClearCat::OnDisable() { removing_.finishAll(); }

void ChainClearCat::OnContactBegin(const gp::Contact& c) { touching.push_back(c.other); }

void ChainClearCat::OnContactEnd(const gp::Contact& c) {
    auto it = std::find(touching.begin(), touching.end(), c.other);
    if (it != touching.end()) touching.erase(it);
}

void ChainClearCat::tap() {
    if (spent_ || runOver(runController)) return;
    spent_ = true;
    if (runController) {
        runController->clearCatsAlive -= 1;
        runController->playClearCatTapSound();
    }
    timeGain = 0;
    score = 0;
    std::vector<gp::GameObject*> list = touching;
    for (gp::GameObject* obj : list) StartCoroutine(removeOne(obj));
    fireTrigger(gameObject, "Kie");
    gp::E().Destroy(gameObject, 1.f);
    if (runController) {
        runController->addScore(score);
        runController->addTime(timeGain);
    }
}

gp::Routine ChainClearCat::removeOne(gp::GameObject* obj) {
    uint64_t s = obj->serial();
    stopTapsOf(obj);
    fireTrigger(obj, "Mini");
    timeGain += 0.5f;
    score += 1;
    removing_.add(obj);
    co_await gp::Wait(0.2f);
    removing_.done(s);
    PendingRemovals::removeNow(s);
}

// ---------------- all-clear cat ----------------

const gp::Surface<AllClearCat> AllClearCat::kSurface{
    gp::optional("Game_mode_", &AllClearCat::runPanel),
    gp::optional("CatPlice", &AllClearCat::spawnArea),
    gp::method("Tap_clear", &AllClearCat::tap),
};

void AllClearCat::Awake() {
    runPanel = gameObject->root();
    runController = runPanel->get<RunController>();
    if (Spawner* g = Spawner::instance()) spawnArea = g->spawnArea;
}

void AllClearCat::OnDisable() {
    // Its own removal must not cut short the removal of what it collected.
    removing_.finishAll();
}

void AllClearCat::tap() {
    if (spent_ || runOver(runController)) return;
    spent_ = true;
    if (runController) {
        runController->clearCatsAlive = 0;
        runController->startAllClear();
    }
    timeGain = 0;
    score = 0;
    if (spawnArea)
        for (auto& c : spawnArea->children()) {
            collected.push_back(c.get());
            collectedSerials_.push_back(c->serial());
        }
    std::vector<gp::GameObject*> list = collected;
    std::vector<uint64_t> serials = collectedSerials_;
    for (size_t i = 0; i < list.size(); ++i) StartCoroutine(removeOne(list[i], serials[i]));
    fireTrigger(gameObject, "tap");
    gp::E().Destroy(gameObject, 1.f);
    if (runController) {
        runController->addScore(score);
        runController->addTime(timeGain);
    }
}

gp::Routine AllClearCat::removeOne(gp::GameObject* obj, uint64_t s) {
    // An entry of an earlier tap may be gone by now: it still counts, but there is nothing to touch.
    gp::GameObject* o = gp::E().liveObject(s);
    if (o && o == obj) {
        stopTapsOf(o);
        fireTrigger(o, o->tag() == "Obake_clea" ? "Kie" : "Mini");
        if (o != gameObject) removing_.add(o);
    }
    score += 1;
    timeGain += 0.1f;
    co_await gp::Wait(0.2f);
    if (s == gameObject->serial()) {
        // Its own entry: destroyed at the end of this frame (hidden first), so that the removal
        // steps of the entries after it, due in this same pass, still run.
        gp::E().Destroy(gameObject);
        co_return;
    }
    removing_.done(s);
    PendingRemovals::removeNow(s);
}

}  // namespace grimpaw
