#include "run/special_cats.h"

#include <algorithm>

#include "platform/engine.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"

namespace grimpaw {

namespace {

// What a special cat has begun to remove takes no more taps: its own payout has been counted,
// and a chain or a clear started now would be cut short when it goes.
void stopTapsOf(gp::GameObject* o) {
    if (auto* g = o->get<Grimpaw>()) g->removalBegun();
    if (auto* c = o->get<ClearKodoku>()) c->removalBegun();
    if (auto* a = o->get<Grimpaw_all>()) a->removalBegun();
}

bool runOver(const Game_mode* run) { return run && run->runEnded(); }

}  // namespace

// ---------------- chain-clear cat ----------------

const gp::Surface<ClearKodoku> ClearKodoku::kSurface{
    gp::optional("Game_mode_", &ClearKodoku::Game_mode_),
    gp::method("Tap_clear", &ClearKodoku::Tap_clear),
};

void ClearKodoku::Awake() {
    Game_mode_ = gameObject->root();
    CashGameMode = Game_mode_->get<Game_mode>();
}

void ClearKodoku::OnEnable() {
    // Shown again after its jar was hidden: the contacts are reported anew.
    Cat_List.clear();
}

void ClearKodoku::OnDisable() { removing_.finishAll(); }

void ClearKodoku::OnContactBegin(const gp::Contact& c) { Cat_List.push_back(c.other); }

void ClearKodoku::OnContactEnd(const gp::Contact& c) {
    auto it = std::find(Cat_List.begin(), Cat_List.end(), c.other);
    if (it != Cat_List.end()) Cat_List.erase(it);
}

void ClearKodoku::Tap_clear() {
    if (spent_ || runOver(CashGameMode)) return;
    spent_ = true;
    if (CashGameMode) {
        CashGameMode->clea_kodoku_count -= 1;
        CashGameMode->Se_kodoku();
    }
    Add_time = 0;
    score = 0;
    std::vector<gp::GameObject*> list = Cat_List;
    for (gp::GameObject* obj : list) StartCoroutine(DestroyObj(obj));
    fireTrigger(gameObject, "Kie");
    gp::E().Destroy(gameObject, 1.f);
    if (CashGameMode) {
        CashGameMode->Score_UP(score);
        CashGameMode->Addtime(Add_time);
    }
}

gp::Routine ClearKodoku::DestroyObj(gp::GameObject* obj) {
    uint64_t s = obj->serial();
    stopTapsOf(obj);
    fireTrigger(obj, "Mini");
    Add_time += 0.5f;
    score += 1;
    removing_.add(obj);
    co_await gp::Wait(0.2f);
    removing_.done(s);
    PendingRemovals::removeNow(s);
}

// ---------------- all-clear cat ----------------

const gp::Surface<Grimpaw_all> Grimpaw_all::kSurface{
    gp::optional("Game_mode_", &Grimpaw_all::Game_mode_),
    gp::optional("CatPlice", &Grimpaw_all::CatPlice),
    gp::method("Tap_clear", &Grimpaw_all::Tap_clear),
};

void Grimpaw_all::Awake() {
    Game_mode_ = gameObject->root();
    CashGameMode = Game_mode_->get<Game_mode>();
    if (Game1* g = Game1::Instance()) CatPlice = g->CatPlice;
}

void Grimpaw_all::OnDisable() {
    // Its own removal must not cut short the removal of what it collected.
    removing_.finishAll();
}

void Grimpaw_all::Tap_clear() {
    if (spent_ || runOver(CashGameMode)) return;
    spent_ = true;
    if (CashGameMode) {
        CashGameMode->clea_kodoku_count = 0;
        CashGameMode->Se_all();
    }
    Add_time = 0;
    score = 0;
    if (CatPlice)
        for (auto& c : CatPlice->children()) {
            Cat_List.push_back(c.get());
            listSerials_.push_back(c->serial());
        }
    std::vector<gp::GameObject*> list = Cat_List;
    std::vector<uint64_t> serials = listSerials_;
    for (size_t i = 0; i < list.size(); ++i) StartCoroutine(DestroyObj(list[i], serials[i]));
    fireTrigger(gameObject, "tap");
    gp::E().Destroy(gameObject, 1.f);
    if (CashGameMode) {
        CashGameMode->Score_UP(score);
        CashGameMode->Addtime(Add_time);
    }
}

gp::Routine Grimpaw_all::DestroyObj(gp::GameObject* obj, uint64_t s) {
    // An entry of an earlier tap may be gone by now: it still counts, but there is nothing to touch.
    gp::GameObject* o = gp::E().liveObject(s);
    if (o && o == obj) {
        stopTapsOf(o);
        fireTrigger(o, o->tag() == "Obake_clea" ? "Kie" : "Mini");
        if (o != gameObject) removing_.add(o);
    }
    score += 1;
    Add_time += 0.1f;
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
