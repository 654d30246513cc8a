// A ghost cat's list of touching ghost cats of its own kind (its `neighbours`), asked of the physics
// world when it is read rather than kept from contact reports: a trigger shape on every piece
// would triple the contacts the world steps in a full jar.
//
// Touching means the piece's probe circle (the template's neighbour circle, 31 units at scale 1)
// overlaps the other's solid circle, with the bodies where the last physics step left them.
// The list changes the way contact reports used to change it: an object joins only when the
// world has stepped since the list was last read (so a piece shown or dropped in between joins
// at the next step, as its contact would have begun then), and leaves as soon as it stops
// touching or is hidden or destroyed.
//
// Order: entries keep the place they had when the list was last read; those found new are added
// after them in the order their objects were created (serial numbers). So a neighbour listed
// before another one keeps coming first, as with the order in which contacts began, and the
// newcomers of one step come in an order that does not depend on Box2D's internal pair order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gp {
class GameObject;
}

namespace grimpaw {

class NeighbourList {
public:
    using value_type = gp::GameObject*;
    using const_iterator = std::vector<gp::GameObject*>::const_iterator;
    using iterator = const_iterator;

    NeighbourList() = default;
    // A copy (a Grimpaw copied from its template) is not attached: it lists nothing until its
    // own object attaches it.
    NeighbourList(const NeighbourList&) {}
    NeighbourList& operator=(const NeighbourList&) { return *this; }

    // The list of `self`, a Grimpaw's object (its tag is the kind). Until attached the list is
    // empty.
    void attach(gp::GameObject* self);

    // Each read brings the list up to date first (a query only when the world has changed).
    bool empty() const { return current().empty(); }
    size_t size() const { return current().size(); }
    const_iterator begin() const { return current().begin(); }
    const_iterator end() const { return current().end(); }
    operator std::vector<gp::GameObject*>() const { return current(); }
    friend bool operator==(const NeighbourList& a, const std::vector<gp::GameObject*>& b) { return a.current() == b; }

    // Every contact ended (the piece was hidden and is shown again): nothing is listed until the
    // world steps again.
    void clear();

private:
    const std::vector<gp::GameObject*>& current() const;
    gp::GameObject* self_ = nullptr;
    mutable std::vector<gp::GameObject*> list_;
    mutable std::vector<uint64_t> serials_;  // of list_'s objects
    mutable uint64_t steps_ = ~0ull;         // the world's step and removal counts at the last read
    mutable uint64_t removals_ = ~0ull;
    mutable std::vector<gp::GameObject*> found_;  // scratch for the query
};

}  // namespace grimpaw
