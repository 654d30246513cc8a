// Removals in progress. A component that has begun removing other objects (their "Mini" fired,
// their level taken) finishes the job even when it is itself hidden or destroyed before the
// removal step comes: otherwise those objects would stay in the jar half-removed for good.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ui.h"

namespace grimpaw {

class PendingRemovals {
public:
    void add(gp::GameObject* o) { serials_.push_back(o->serial()); }
    void done(uint64_t serial) {
        auto it = std::find(serials_.begin(), serials_.end(), serial);
        if (it != serials_.end()) serials_.erase(it);
    }
    // Hides and destroys every object whose removal is still pending.
    void finishAll() {
        finishAll([](gp::GameObject*) { return false; });
    }
    // The same, but leaves the objects for which `keep(object)` is true where they are.
    template <class Keep>
    void finishAll(Keep keep) {
        auto list = std::move(serials_);
        serials_.clear();
        for (uint64_t s : list)
            if (gp::GameObject* o = gp::E().liveObject(s); o && !keep(o)) removeNow(s);
    }
    bool empty() const { return serials_.empty(); }

    // Hide, then destroy at the end of this frame.
    static void removeNow(uint64_t serial) {
        if (gp::GameObject* o = gp::E().liveObject(serial)) {
            o->SetActive(false);
            gp::E().Destroy(o);
        }
    }

private:
    std::vector<uint64_t> serials_;
};

// The animation controller of a piece: on the object itself or on its picture child.
inline gp::Animator* animatorOf(gp::GameObject* o) {
    if (!o) return nullptr;
    if (auto* a = o->get<gp::Animator>()) return a;
    for (auto& c : o->children())
        if (auto* a = c->get<gp::Animator>()) return a;
    return nullptr;
}

// Switches the controller on and fires the trigger.
inline void fireTrigger(gp::GameObject* o, const char* trigger) {
    if (auto* a = animatorOf(o)) {
        a->enabled = true;
        a->SetTrigger(trigger);
    }
}

}  // namespace grimpaw
