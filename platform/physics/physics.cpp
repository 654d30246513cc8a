// Box2D 2.4 under the engine's objects. See physics.h for the rules this file keeps.
#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/core/binder.h"
#include "platform/physics/box2d_shapes.h"
#include "platform/core/engine.h"

namespace gp {

namespace {
constexpr float kM = Physics::kUnitsPerMetre;

enum : uint16_t { CatPiece = 1, CatWall = 2, CatSensor = 4, CatLine = 8, CatSpecial = 16 };


}  // namespace

GameObject* physicsSpaceOf(GameObject* o) {
    for (GameObject* p = o->parent(); p; p = p->parent())
        if (p->get<PhysicsSpace>()) return p;
    return nullptr;
}

Affine matrixInSpace(GameObject* o, GameObject* space) {
    Affine m = o->localMatrix();
    for (GameObject* p = o->parent(); p && p != space; p = p->parent()) m = p->localMatrix() * m;
    return m;
}

LayerBits layerBits(Layer layer) {
    switch (layer) {
    case Layer::Wall: return {CatWall, CatPiece | CatSpecial};
    case Layer::Sensor: return {CatSensor, CatPiece | CatSpecial};
    case Layer::Line: return {CatLine, CatPiece};
    case Layer::Probe: return {0, CatPiece | CatSpecial};  // as the sensor layer; nothing meets it
    case Layer::Special: return {CatSpecial, CatPiece | CatWall | CatSensor | CatSpecial};
    case Layer::Piece: break;
    }
    return {CatPiece, CatPiece | CatWall | CatSensor | CatLine | CatSpecial};
}

struct FixtureInfo;

struct BodyRec {
    GameObject* obj = nullptr;
    uint64_t serial = 0;
    b2Body* body = nullptr;
    GameObject* space = nullptr;
    bool dynamic = false;
    bool enabled = false;
    Vec2 scale{1, 1};  // the object's scale in its space when the body was last brought in line
    Vec3 lastLocal{1e30f, 0, 0};
    Affine lastRel{};
    // What `scale` was worked out from in the last pass of syncIn: the object's turn and scale,
    // its parent and the stamp of the matrices between the parent and the space (0: not kept).
    uint64_t scaleStamp = 0;
    const GameObject* scaleParent = nullptr;
    float scaleMade[5] = {};
    // checkSize found every shape built for fitScale (a new shape clears it): the same scale
    // again needs no look at the shapes.
    bool fitKnown = false;
    Vec2 fitScale{};
    std::vector<std::unique_ptr<FixtureInfo>> fixtures;
};

struct FixtureInfo {
    BodyRec* rec = nullptr;
    Collider* collider = nullptr;
    b2Fixture* fixture = nullptr;       // the shape (the first segment of a chain)
    std::vector<b2Fixture*> segments;   // a chain: one two-sided edge per segment
    Vec2 builtScale{0, 0};
};

struct Event {
    bool begin;
    uint64_t a, b;  // object serials
};

struct Physics::Impl : public b2ContactListener {
    Engine& e;
    b2World world{b2Vec2(0, -9.8f)};
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<uint64_t, int> pairs;  // key: packed pair of object serials -> touching shape pairs
    std::vector<Event> events;
    bool dispatching = false;
    float acc = 0;
    uint64_t steps = 0;
    uint64_t removals = 0;  // bodies disabled or destroyed, shapes destroyed

    explicit Impl(Engine& en) : e(en) { setUpWorld(); }
    void freshWorld() {
        world.~b2World();
        new (&world) b2World(b2Vec2(0, -9.8f));
        pairs.clear();
        setUpWorld();
    }
    void setUpWorld() {
        world.SetContactListener(this);
        // Continuous collision is off: its pass walks every contact once per time-of-impact
        // event, which cost more than the rest of a step with a jar full of pieces. The jar is
        // built of thick boxes instead, so a piece cannot pass a wall between two steps.
        world.SetContinuousPhysics(false);
    }

    static bool involvesSensor(b2Contact* c) { return c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(); }
    static FixtureInfo* info(b2Fixture* f) { return reinterpret_cast<FixtureInfo*>(f->GetUserData().pointer); }

    void BeginContact(b2Contact* c) override {
        if (!involvesSensor(c)) return;
        auto *a = info(c->GetFixtureA()), *b = info(c->GetFixtureB());
        if (a && b && a->rec != b->rec) events.push_back({true, a->rec->serial, b->rec->serial});
    }
    void EndContact(b2Contact* c) override {
        if (!involvesSensor(c)) return;
        auto *a = info(c->GetFixtureA()), *b = info(c->GetFixtureB());
        if (a && b && a->rec != b->rec) events.push_back({false, a->rec->serial, b->rec->serial});
    }

    static uint64_t key(uint64_t a, uint64_t b) {
        if (a > b) std::swap(a, b);
        return (a << 32) ^ b;
    }

    void deliver(GameObject* to, GameObject* other, bool begin) {
        if (!to || !to->activeInHierarchy()) return;
        Contact c{other, &other->tag()};
        std::vector<Component*> comps;
        for (auto& p : to->components()) comps.push_back(p.get());
        std::vector<uint64_t> serials;
        for (auto* p : comps) serials.push_back(p->serial());
        for (size_t i = 0; i < comps.size(); ++i) {
            if (!e.liveComponent(serials[i]) || !comps[i]->enabled || !to->activeInHierarchy()) continue;
            if (begin) comps[i]->OnContactBegin(c);
            else comps[i]->OnContactEnd(c);
        }
    }

    // Sends the collected reports, pair by pair. Handlers may hide objects, which adds reports;
    // those are sent in the same pass.
    void flush() {
        if (dispatching) return;
        dispatching = true;
        for (size_t i = 0; i < events.size(); ++i) {
            Event ev = events[i];
            uint64_t k = key(ev.a, ev.b);
            int& n = pairs[k];
            GameObject* a = e.liveObject(ev.a);
            GameObject* b = e.liveObject(ev.b);
            if (ev.begin) {
                if (++n == 1 && a && b) {
                    deliver(a, b, true);
                    deliver(b, a, true);
                }
            } else {
                if (n > 0 && --n == 0) {
                    pairs.erase(k);
                    if (a && b) {
                        deliver(a, b, false);
                        deliver(b, a, false);
                    }
                }
            }
        }
        events.clear();
        dispatching = false;
    }

    static Collider* asCollider(Component* c) { return dynamic_cast<Collider*>(c); }

    void buildFixture(BodyRec& r, Collider* col, Vec2 sc) {
        auto fi = std::make_unique<FixtureInfo>();
        fi->rec = &r;
        fi->collider = col;
        fi->builtScale = sc;
        r.fitKnown = false;
        b2FixtureDef fd = fixtureDefFor(*col);
        fd.userData.pointer = reinterpret_cast<uintptr_t>(fi.get());
        const bool chain = dynamic_cast<ChainCollider*>(col) != nullptr;
        createFixtures(r.body, *col, r.obj->t.size, sc, fd, [&](b2Fixture* f) {
            if (chain) fi->segments.push_back(f);
            if (!fi->fixture) fi->fixture = f;
        });
        if (fi->fixture) r.fixtures.push_back(std::move(fi));
    }

    // Grows or shrinks shapes in place, so contacts that still touch are kept (no end/begin pair).
    static void resize(FixtureInfo& f, Vec2 sc, GameObject* obj) {
        b2Shape* s = f.fixture->GetShape();
        if (auto* c = dynamic_cast<CircleCollider*>(f.collider))
            setCircle(*static_cast<b2CircleShape*>(s), *c, sc);
        else if (auto* b = dynamic_cast<BoxCollider*>(f.collider))
            setBox(*static_cast<b2PolygonShape*>(s), *b, obj->t.size, sc);
        f.builtScale = sc;
    }

    // Sleeping bodies do not update their contacts: wake those near a body that appeared,
    // moved or grew a new shape, so its overlaps are reported in the next step.
    void wakeAround(b2Body* b) {
        struct Q : b2QueryCallback {
            bool ReportFixture(b2Fixture* f) override {
                f->GetBody()->SetAwake(true);
                return true;
            }
        } q;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&q, f->GetAABB(i));
    }

    BodyRec* recOf(GameObject* o) { return static_cast<BodyRec*>(o->physics); }

    void create(GameObject* o) {
        bool any = false;
        for (auto& c : o->components())
            if (asCollider(c.get())) any = true;
        if (!any) return;
        auto r = std::make_unique<BodyRec>();
        r->obj = o;
        r->serial = o->serial();
        r->space = physicsSpaceOf(o);
        Affine m = matrixInSpace(o, r->space);
        b2BodyDef bd = bodyDefFor(*o, m);
        r->dynamic = bd.type == b2_dynamicBody;
        bd.enabled = false;
        r->body = world.CreateBody(&bd);
        Vec2 sc{m.scaleX(), m.scaleY()};
        r->scale = sc;
        for (auto& c : o->components())
            if (auto* col = asCollider(c.get()); col && col->enabled) buildFixture(*r, col, sc);
        r->lastLocal = o->t.pos;
        r->lastRel = m;
        o->physics = r.get();
        bodies.push_back(std::move(r));
    }

    // The places of the objects above the bodies, asked once a step for the bodies that share a
    // parent (the pieces in the jar). Bringing the bodies in line (syncIn) moves no object, so
    // the local matrices of a parent and its ancestors below the space hold for the whole pass;
    // bringing the objects in line (syncOut) moves only the bodies' objects, and a body's move
    // leaves its parent's place as it was, so the inverse of a parent's place holds for the
    // pass. Both are forgotten between passes.
    bool inPass = false;  // within stepOnce's pass of syncIn
    const GameObject* inParent = nullptr;
    const GameObject* inSpace = nullptr;
    std::vector<Affine> inAbove;  // local matrices of the parent, its parent, ... below the space
    // The matrices above as last seen to change (kept across passes), and their stamp.
    const GameObject* keptParent = nullptr;
    const GameObject* keptSpace = nullptr;
    std::vector<Affine> keptAbove;
    uint64_t aboveStamp = 1;
    const GameObject* outParent = nullptr;
    const GameObject* outSpace = nullptr;
    Affine outInverse{};

    // matrixInSpace(o, r.space), composed in the same order with the ancestors' matrices kept.
    Affine placeInSpace(BodyRec& r) {
        GameObject* o = r.obj;
        if (!inPass) return matrixInSpace(o, r.space);
        if (!o->parent() || o->parent() == r.space) return o->localMatrix();
        if (o->parent() != inParent || r.space != inSpace) {
            inParent = o->parent();
            inSpace = r.space;
            inAbove.clear();
            for (GameObject* p = o->parent(); p && p != r.space; p = p->parent()) inAbove.push_back(p->localMatrix());
            if (inParent != keptParent || inSpace != keptSpace || inAbove.size() != keptAbove.size() ||
                std::memcmp(inAbove.data(), keptAbove.data(), inAbove.size() * sizeof(Affine)) != 0) {
                keptParent = inParent;
                keptSpace = inSpace;
                keptAbove = inAbove;
                ++aboveStamp;
            }
        }
        Affine m = o->localMatrix();
        for (const Affine& a : inAbove) m = a * m;
        return m;
    }

    // Whether the scale a dynamic body was last brought in line with still holds: its object was
    // turned or scaled by nobody and the matrices above it are as they were. Its place is then
    // needed only when the game moved the object. (Matrices above are looked at first, so that
    // the stamp is current.)
    bool scaleHolds(BodyRec& r, const float made[5]) {
        const GameObject* o = r.obj;
        if (!inPass || !r.dynamic || r.scaleStamp == 0 || o->parent() != r.scaleParent) return false;
        bool below = o->parent() && o->parent() != r.space;
        if (below && (o->parent() != inParent || r.space != inSpace)) placeInSpace(r);
        if (below && r.scaleStamp != aboveStamp) return false;
        return std::memcmp(made, r.scaleMade, sizeof r.scaleMade) == 0;
    }

    void syncIn(BodyRec& r) {
        GameObject* o = r.obj;
        const auto& t = o->t;
        const float made[5] = {t.rot.x, t.rot.y, t.rot.z, t.scale.x, t.scale.y};
        if (scaleHolds(r, made)) {
            if (t.pos == r.lastLocal) {
                checkSize(r, r.scale, o);
                return;
            }
        }
        Affine m = placeInSpace(r);
        Vec2 sc{m.scaleX(), m.scaleY()};
        r.scale = sc;
        if (inPass && r.dynamic) {
            bool below = o->parent() && o->parent() != r.space;
            r.scaleStamp = below ? aboveStamp : 1;
            r.scaleParent = o->parent();
            std::memcpy(r.scaleMade, made, sizeof made);
        } else {
            r.scaleStamp = 0;
        }
        bool moved = r.dynamic ? !(o->t.pos == r.lastLocal)
                               : (m.tx != r.lastRel.tx || m.ty != r.lastRel.ty || m.a != r.lastRel.a || m.b != r.lastRel.b);
        if (moved) {
            r.body->SetTransform(b2Vec2(m.tx / kM, m.ty / kM), r.dynamic ? r.body->GetAngle() : m.rotationDeg() * kPi / 180.f);
            if (r.dynamic) r.body->SetAwake(true);
            else wakeAround(r.body);
            r.lastLocal = o->t.pos;
            r.lastRel = m;
        }
        checkSize(r, sc, o);
    }

    // Rebuilds the shapes whose size no longer fits the scale sc.
    void checkSize(BodyRec& r, Vec2 sc, GameObject* o) {
        if (r.fitKnown && sc.x == r.fitScale.x && sc.y == r.fitScale.y) return;
        bool resized = false;
        for (auto& f : r.fixtures)
            if (f->fixture && f->segments.empty() && (std::fabs(f->builtScale.x - sc.x) > 1e-4f || std::fabs(f->builtScale.y - sc.y) > 1e-4f)) {
                resize(*f, sc, o);
                resized = true;
            }
        if (resized) {
            r.body->ResetMassData();
            r.body->SetAwake(true);
            // Refresh the broad phase for the new size.
            r.body->SetTransform(r.body->GetPosition(), r.body->GetAngle());
        }
        r.fitKnown = true;
        r.fitScale = sc;
    }

    void syncOut(BodyRec& r) {
        if (!r.dynamic || !r.body->IsAwake()) return;
        GameObject* o = r.obj;
        b2Vec2 p = r.body->GetPosition();
        Vec2 rel{p.x * kM, p.y * kM};
        // Parent's transform relative to the space, to turn the space position into a local one.
        if (!o->parent() || o->parent() != outParent || r.space != outSpace) {
            Affine pm{};
            if (o->parent() && o->parent() != r.space) pm = matrixInSpace(o->parent(), r.space);
            outInverse = pm.inverse();
            outParent = o->parent();
            outSpace = r.space;
        }
        Vec2 local = outInverse.apply(rel);
        o->t.pos.x = local.x;
        o->t.pos.y = local.y;
        r.lastLocal = o->t.pos;
        // The kept matrix is the parent's, which this object's move leaves as it was (a body
        // below this one has this object or one under it as parent, and works its own out).
    }
};

Physics::Physics(Engine& e) : impl(std::make_unique<Impl>(e)) {}
Physics::~Physics() {
    for (auto& r : impl->bodies) {
        if (r->obj && impl->e.liveObject(r->serial) == r->obj) r->obj->physics = nullptr;
    }
}

void Physics::advance(float dt) {
    impl->acc += dt;
    // Never try to catch up more than a few steps after a stall.
    impl->acc = std::min(impl->acc, kStep * 5);
    while (impl->acc >= kStep - 1e-6f) {
        impl->acc -= kStep;
        stepOnce();
    }
}

void Physics::stepOnce() {
    auto& I = *impl;
    I.world.SetGravity(b2Vec2(gravity.x / kM, gravity.y / kM));
    I.inParent = nullptr;
    I.inPass = true;
    for (auto& r : I.bodies)
        if (r->enabled) I.syncIn(*r);
    I.inPass = false;
    I.world.Step(kStep, 8, 3);
    I.steps++;
    I.outParent = nullptr;
    for (auto& r : I.bodies)
        if (r->enabled) I.syncOut(*r);
    I.flush();
}

void Physics::objectActivated(GameObject* o) {
    auto* r = impl->recOf(o);
    if (!r) {
        impl->create(o);
        r = impl->recOf(o);
        if (!r) return;
    }
    if (r->enabled) return;
    r->enabled = true;
    // Colliders switched off or on while the object was hidden take effect now.
    for (auto& c : o->components())
        if (auto* col = Impl::asCollider(c.get())) {
            auto& fx = r->fixtures;
            auto it = std::find_if(fx.begin(), fx.end(), [&](auto& f) { return f->collider == col; });
            if (col->enabled && it == fx.end()) {
                Affine m = matrixInSpace(o, r->space);
                impl->buildFixture(*r, col, {m.scaleX(), m.scaleY()});
            } else if (!col->enabled && it != fx.end()) {
                if (!(*it)->segments.empty()) {
                    for (auto* f : (*it)->segments) r->body->DestroyFixture(f);
                } else if ((*it)->fixture) {
                    r->body->DestroyFixture((*it)->fixture);
                }
                fx.erase(it);
            }
        }
    r->lastLocal = {1e30f, 0, 0};  // place it where the object is now
    impl->syncIn(*r);
    r->body->SetEnabled(true);
    r->body->SetAwake(true);
    impl->wakeAround(r->body);
}

void Physics::objectDeactivated(GameObject* o) {
    auto* r = impl->recOf(o);
    if (!r || !r->enabled) return;
    r->enabled = false;
    impl->removals++;
    r->body->SetEnabled(false);  // Box2D reports the end of every touching contact here
    impl->flush();
}

void Physics::objectDestroyed(GameObject* o) {
    auto* r = impl->recOf(o);
    if (!r) return;
    if (r->enabled) objectDeactivated(o);
    impl->removals++;
    impl->world.DestroyBody(r->body);
    o->physics = nullptr;
    auto& v = impl->bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == r; }), v.end());
    // A world that holds nothing starts afresh: Box2D's broad phase hands out its proxies by
    // what was made and destroyed before, and the order of contacts follows them. So a run (the
    // only bodies there are) steps exactly alike whatever came before it in the session.
    if (v.empty()) impl->freshWorld();
}

float Physics::carriedTime() const { return impl->acc; }
void Physics::setCarriedTime(float s) { impl->acc = s; }

void Physics::colliderChanged(Collider* c) {
    GameObject* o = c->gameObject;
    auto* r = o ? impl->recOf(o) : nullptr;
    if (!r) return;
    auto& fx = r->fixtures;
    auto it = std::find_if(fx.begin(), fx.end(), [&](auto& f) { return f->collider == c; });
    if (!c->enabled) {
        if (it != fx.end()) {
            impl->removals++;
            // Destroying a shape ends its contacts.
            if (!(*it)->segments.empty()) {
                for (auto* f : (*it)->segments) r->body->DestroyFixture(f);
            } else if ((*it)->fixture) {
                r->body->DestroyFixture((*it)->fixture);
            }
            fx.erase(it);
            impl->flush();
        }
    } else if (it == fx.end()) {
        Affine m = matrixInSpace(o, r->space);
        impl->buildFixture(*r, c, {m.scaleX(), m.scaleY()});
        r->body->SetAwake(true);
        impl->wakeAround(r->body);
    }
}

uint64_t Physics::stepCount() const { return impl->steps; }
uint64_t Physics::removalCount() const { return impl->removals; }

void Physics::probeOverlaps(GameObject* o, std::vector<GameObject*>& out) const {
    auto* r = o ? static_cast<BodyRec*>(o->physics) : nullptr;
    if (!r || !r->enabled) return;
    const CircleCollider* probe = nullptr;
    for (auto& c : o->components())
        if (auto* cc = dynamic_cast<const CircleCollider*>(c.get()); cc && cc->enabled && cc->layer == Layer::Probe) {
            probe = cc;
            break;
        }
    if (!probe) return;
    b2CircleShape circle;
    setCircle(circle, *probe, r->scale);
    struct Query : b2QueryCallback {
        const b2Body* self;
        b2Vec2 centre;
        float radius;
        uint16_t mask;
        std::vector<GameObject*>* out;
        size_t from;
        bool ReportFixture(b2Fixture* f) override {
            if (f->IsSensor() || f->GetBody() == self || !(f->GetFilterData().categoryBits & mask)) return true;
            if (f->GetShape()->GetType() != b2Shape::e_circle) return true;
            auto* s = static_cast<const b2CircleShape*>(f->GetShape());
            b2Vec2 d = b2Mul(f->GetBody()->GetTransform(), s->m_p) - centre;
            float reach = radius + s->m_radius;
            if (d.LengthSquared() >= reach * reach) return true;
            auto* fi = reinterpret_cast<FixtureInfo*>(f->GetUserData().pointer);
            if (!fi || !fi->rec->enabled) return true;
            GameObject* other = fi->rec->obj;
            if (std::find(out->begin() + (ptrdiff_t)from, out->end(), other) == out->end()) out->push_back(other);
            return true;
        }
    } q;
    q.self = r->body;
    q.centre = b2Mul(r->body->GetTransform(), circle.m_p);
    q.radius = circle.m_radius;
    q.mask = layerBits(Layer::Probe).mask;
    q.out = &out;
    q.from = out.size();
    b2AABB box;
    box.lowerBound = q.centre - b2Vec2(q.radius, q.radius);
    box.upperBound = q.centre + b2Vec2(q.radius, q.radius);
    impl->world.QueryAABB(&q, box);
}

PhysicsStats Physics::stats() const {
    PhysicsStats s;
    s.bodies = impl->world.GetBodyCount();
    s.contacts = impl->world.GetContactCount();
    s.steps = impl->steps;
    return s;
}

// ---- component fields ----

const Surface<PhysicsSpace> PhysicsSpace::kSurface{};

const Surface<Rigidbody> Rigidbody::kSurface{
    choice("bodyType", &Rigidbody::type,
           {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}}),
    field("gravityScale", &Rigidbody::gravityScale),
    field("linearDamping", &Rigidbody::linearDamping),
    field("angularDamping", &Rigidbody::angularDamping),
    field("fixedRotation", &Rigidbody::fixedRotation),
    field("bullet", &Rigidbody::bullet),
};

Vec2 Rigidbody::velocity() const {
    auto* r = gameObject ? static_cast<BodyRec*>(gameObject->physics) : nullptr;
    if (!r) return {};
    auto v = r->body->GetLinearVelocity();
    return {v.x * kM, v.y * kM};
}
void Rigidbody::setVelocity(Vec2 v) {
    auto* r = gameObject ? static_cast<BodyRec*>(gameObject->physics) : nullptr;
    if (r) r->body->SetLinearVelocity(b2Vec2(v.x / kM, v.y / kM));
}

// Defined before the kinds' tables, which take its entries over (same file, so in this order).
const Surface<Collider> Collider::kSurface{
    field("isTrigger", &Collider::isTrigger),
    choice("layer", &Collider::layer,
           {{"piece", Layer::Piece}, {"wall", Layer::Wall}, {"sensor", Layer::Sensor}, {"line", Layer::Line},
            {"special", Layer::Special}, {"probe", Layer::Probe}}),
    field("offset", &Collider::offset),
    field("density", &Collider::density),
    field("friction", &Collider::friction),
    field("restitution", &Collider::restitution),
};

void Collider::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    if (gameObject && gameObject->activeInHierarchy()) E().physics->colliderChanged(this);
}

const Surface<CircleCollider> CircleCollider::kSurface{
    including(Collider::kSurface),
    field("radius", &CircleCollider::radius),
};
const Surface<BoxCollider> BoxCollider::kSurface{
    including(Collider::kSurface),
    field("size", &BoxCollider::size),
};
// "points" is a flat list of whole numbers for brevity: [x0, y0, x1, y1, ...].
const Surface<ChainCollider> ChainCollider::kSurface{
    including(Collider::kSurface),
    custom("points", [](ChainCollider& c, Binder& b) {
        std::vector<int> flat;
        for (auto p : c.points) {
            flat.push_back((int)p.x);
            flat.push_back((int)p.y);
        }
        b.value("points", flat);
        c.points.clear();
        for (size_t i = 0; i + 1 < flat.size(); i += 2) c.points.push_back({(float)flat[i], (float)flat[i + 1]});
    }),
    field("loop", &ChainCollider::loop),
};

}  // namespace gp
