// The bare Box2D world of the benchmarks. It rebuilds each body from the object's own components
// (Rigidbody, colliders) the way physics.cpp builds them, so the copy holds exactly the shapes
// the game simulates, in the same layers.
#include "bench_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/box2d_shapes.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace gp {

namespace {
constexpr float kM = Physics::kUnitsPerMetre;
}  // namespace

struct BareWorld::Impl {
    b2World world{b2Vec2(0, -9.8f)};
    Shapes shapes = Shapes::All;
    struct Copied {
        b2Body* body = nullptr;
        Vec2 scale;
    };
    std::unordered_map<uint64_t, Copied> bySerial;  // object serial -> its body in the copy

    // `at`, when given, places the new body there instead of where the object is.
    void add(GameObject* o, const b2Body* at = nullptr) {
        std::vector<Collider*> cols;
        for (auto& c : o->components())
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isEnabled() && stepped(*col))
                if (shapes == Shapes::All || !col->isTrigger) cols.push_back(col);
        if (cols.empty()) return;
        GameObject* space = physicsSpaceOf(o);
        Affine m = matrixInSpace(o, space);
        b2BodyDef bd = bodyDefFor(*o, m);
        if (auto* rb = o->get<Rigidbody>()) {
            Vec2 v = rb->velocity();
            bd.linearVelocity.Set(v.x / kM, v.y / kM);
        }
        if (at) {
            bd.position = at->GetPosition();
            bd.angle = at->GetAngle();
            bd.linearVelocity = at->GetLinearVelocity();
            bd.angularVelocity = at->GetAngularVelocity();
        }
        b2Body* body = world.CreateBody(&bd);
        Vec2 sc{m.scaleX(), m.scaleY()};
        for (auto* col : cols) createFixtures(body, *col, o->t.size, sc, fixtureDefFor(*col), [](b2Fixture*) {});
        bySerial[o->serial()] = {body, sc};
    }

    void objectsOf(Engine& e, std::vector<GameObject*>& objs) {
        for (auto& s : e.scenes)
            for (auto& r : s->roots) walk(r.get(), objs);
        // In the order the game created them, as its world holds them.
        std::sort(objs.begin(), objs.end(), [](GameObject* a, GameObject* b) { return a->serial() < b->serial(); });
    }

    void walk(GameObject* o, std::vector<GameObject*>& out) {
        if (!o->activeSelf() || o->destroyed()) return;
        if (o->physics) out.push_back(o);
        for (auto& c : o->children()) walk(c.get(), out);
    }
};

BareWorld::BareWorld() : impl_(std::make_unique<Impl>()) {}
BareWorld::~BareWorld() = default;

std::unique_ptr<BareWorld> BareWorld::copyOf(Engine& e, Shapes shapes) {
    std::unique_ptr<BareWorld> w(new BareWorld());
    w->impl_->world.SetContinuousPhysics(false);  // as the game's world (physics.cpp)
    Vec2 g = e.physics->gravity;
    w->impl_->world.SetGravity(b2Vec2(g.x / kM, g.y / kM));
    w->impl_->shapes = shapes;
    std::vector<GameObject*> objs;
    w->impl_->objectsOf(e, objs);
    for (GameObject* o : objs) w->impl_->add(o);
    return w;
}

void BareWorld::follow(Engine& e) {
    auto& I = *impl_;
    std::vector<GameObject*> objs;
    I.objectsOf(e, objs);
    std::unordered_set<uint64_t> present;
    for (GameObject* o : objs) {
        present.insert(o->serial());
        auto it = I.bySerial.find(o->serial());
        if (it == I.bySerial.end()) {
            I.add(o);
            continue;
        }
        Affine m = matrixInSpace(o, physicsSpaceOf(o));
        Vec2 sc{m.scaleX(), m.scaleY()};
        if (std::fabs(sc.x - it->second.scale.x) > 1e-4f || std::fabs(sc.y - it->second.scale.y) > 1e-4f) {
            b2Body* old = it->second.body;
            I.bySerial.erase(it);
            I.add(o, old);
            I.world.DestroyBody(old);
        }
    }
    for (auto it = I.bySerial.begin(); it != I.bySerial.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        I.world.DestroyBody(it->second.body);
        it = I.bySerial.erase(it);
    }
}

void BareWorld::step(int n) {
    for (int i = 0; i < n; ++i) impl_->world.Step(Physics::kStep, 8, 3);
}

}  // namespace gp
