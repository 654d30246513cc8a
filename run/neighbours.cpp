/*
 * Refreshes a piece's list of touching pieces lazily: a read compares the world's step and removal
 * counts with the stored ones and queries again only if either differs.
 */
#include "run/neighbours.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace grimpaw {

void NeighbourList::attach(gp::GameObject* self) {
    self_ = self;
    clear();
}

void NeighbourList::clear() {
    list_.clear();
    serials_.clear();
    gp::Physics& ph = *gp::E().physics;
    // Storing the present counts keeps the list empty until the next step; a removal before then
    // causes a query but adds nobody.
    steps_ = ph.stepCount();
    removals_ = ph.removalCount();
}

const std::vector<gp::GameObject*>& NeighbourList::current() const {
    if (!self_) return list_;
    gp::Physics& ph = *gp::E().physics;
    uint64_t steps = ph.stepCount(), removals = ph.removalCount();
    if (steps == steps_ && removals == removals_) return list_;
    bool stepped = steps != steps_;
    steps_ = steps;
    removals_ = removals;
    found_.clear();
    ph.probeOverlaps(self_, found_);
    const std::string& kind = self_->tag();
    std::erase_if(found_, [&](gp::GameObject* o) { return o->tag() != kind; });
    std::sort(found_.begin(), found_.end(), [](gp::GameObject* a, gp::GameObject* b) { return a->serial() < b->serial(); });
    // Those listed before and still touching keep their places.
    std::vector<gp::GameObject*> kept;
    std::vector<uint64_t> keptSerials;
    for (size_t i = 0; i < list_.size(); ++i) {
        // Matched by serial because a listed object may be destroyed by now, so its old pointer is
        // not followed.
        auto it = std::find_if(found_.begin(), found_.end(), [&](gp::GameObject* o) { return o && o->serial() == serials_[i]; });
        if (it == found_.end()) continue;
        kept.push_back(*it);
        keptSerials.push_back(serials_[i]);
        *it = nullptr;
    }
    // Newcomers only when the world has stepped: between steps, contacts could only end.
    if (stepped)
        for (gp::GameObject* o : found_)
            if (o) {
                // With serials 9, 4 listed and 4, 7, 9 found, a step gives 9, 4, 7; a removal
                // alone gives 9, 4.
                kept.push_back(o);
                keptSerials.push_back(o->serial());
            }
    // Iterators from an earlier read end here.
    list_.swap(kept);
    serials_.swap(keptSerials);
    return list_;
}

}  // namespace grimpaw
