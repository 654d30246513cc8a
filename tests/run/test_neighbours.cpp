// A ghost cat's touching neighbours of its kind (neighbours) are asked of the physics world when read:
// who is listed at which distance, and in what order.
#include <vector>

#include "harness.h"
#include "platform/physics/physics.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"

using namespace gp;
using namespace gp::test;
using namespace grimpaw;

namespace {

constexpr float kFloor = -335.f + 27.f;  // centre of a first-size Grimpaw resting on the jar's floor

struct Jar {
    Harness h;
    explicit Jar() {
        h.launchGame(0, 0);
        GameObject* panel = h.startRun();
        double t0 = h.e().clock.time;
        while (h.e().clock.time < t0 + 6.0) h.frames(1);
        panel->get<RunController>()->inStrawDoll = true;  // no more drops: a jar laid out by hand
        for (auto& c : place()->children()) h.e().Destroy(c.get());
        h.frames(1);
    }
    GameObject* place() { return h.find("Run/Bin/CatPlice"); }
    GhostCat* piece(int kind, float x, float y) {
        Spawner::instance()->dropPiece(kind + 1);
        GameObject* o = place()->children().back().get();
        GhostCat* g = o->get<GhostCat>();
        g->setKind(kind);
        o->t.pos = {x, y, 0};
        return g;
    }
};

// The neighbour circle (31) against the other's solid circle (27): listed under 58 units apart,
// whatever the kind of piece in between; pieces of another kind never.
TEST(Neighbours, ListedWhenTheNeighbourCircleOverlapsTheSolidCircleOfTheSameKind) {
    struct Case {
        float apart;
        int kind;
        bool listed;
    } cases[] = {{54, 0, true}, {57.5f, 0, true}, {58.5f, 0, false}, {54, 1, false}};
    for (const Case& c : cases) {
        Jar j;
        GhostCat* g = j.piece(0, 0, kFloor);
        GhostCat* n = j.piece(c.kind, c.apart, kFloor);
        j.h.run(0.3f);
        bool listed = g->neighbours == std::vector<GameObject*>{n->gameObject};
        EXPECT_EQ(listed, c.listed) << c.apart << " apart, kind " << c.kind;
        EXPECT_EQ(n->neighbours.empty(), !c.listed) << "both ways";
    }
}

// Those listed keep their places; newcomers of one step follow in the order they were made; a
// piece placed between steps joins at the next step; a hidden one leaves at once.
TEST(Neighbours, ListOrderAndWhenPiecesJoinAndLeave) {
    Jar j;
    GhostCat* late = j.piece(2, 150, kFloor);  // made first, but joins last
    GhostCat* g = j.piece(2, 0, kFloor);
    GhostCat* a = j.piece(2, 54, kFloor);
    GhostCat* b = j.piece(2, -54, kFloor);
    j.h.run(0.3f);
    ASSERT_EQ(g->neighbours, (std::vector<GameObject*>{a->gameObject, b->gameObject}));

    late->gameObject->t.pos = {0, kFloor + 54, 0};  // on top of g
    EXPECT_EQ(g->neighbours, (std::vector<GameObject*>{a->gameObject, b->gameObject})) << "not before the world steps";
    uint64_t steps = j.h.e().physics->stepCount();
    while (j.h.e().physics->stepCount() == steps) j.h.frames(1);
    EXPECT_EQ(g->neighbours, (std::vector<GameObject*>{a->gameObject, b->gameObject, late->gameObject}));

    a->gameObject->SetActive(false);
    EXPECT_EQ(g->neighbours, (std::vector<GameObject*>{b->gameObject, late->gameObject})) << "hidden: gone at once";
    a->gameObject->SetActive(true);
    EXPECT_EQ(g->neighbours, (std::vector<GameObject*>{b->gameObject, late->gameObject}));
    j.h.frames(2);
    EXPECT_EQ(g->neighbours, (std::vector<GameObject*>{b->gameObject, late->gameObject, a->gameObject}));
}

}  // namespace
