// The Box2D side of a collider: its collision filter, its fixture settings and its shapes at a
// given scale. Shared by the game's physics and the benchmarks' bare world, so both build exactly
// the same bodies under the same layer rules. Only platform/ includes it.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "platform/physics/physics.h"

namespace gp {

// A piece's trigger shape goes in the sensor layer: it meets the other pieces' solid shapes,
// not their triggers.
inline b2Filter filterFor(const Collider& c) {
    LayerBits bits = layerBits(c.isTrigger && c.layer == Layer::Piece ? Layer::Sensor : c.layer);
    b2Filter f;
    f.categoryBits = bits.category;
    f.maskBits = bits.mask;
    return f;
}

// Whether a collider becomes a Box2D shape: probe circles never do, they are only asked about.
inline bool stepped(const Collider& c) { return c.layer != Layer::Probe; }

// Everything of a collider's fixture but its shape.
inline b2FixtureDef fixtureDefFor(const Collider& c) {
    b2FixtureDef fd;
    fd.isSensor = c.isTrigger;
    fd.density = c.density;
    fd.friction = c.friction;
    fd.restitution = c.restitution;
    fd.filter = filterFor(c);
    return fd;
}

// Shapes in metres, for an object drawn at scale `sc`; sizes never reach zero, which Box2D
// refuses. A round collider grows with the larger axis.
inline void setCircle(b2CircleShape& s, const CircleCollider& c, Vec2 sc) {
    constexpr float kM = Physics::kUnitsPerMetre;
    s.m_radius = std::max(0.001f, c.radius * std::max(sc.x, sc.y) / kM);
    s.m_p.Set(c.offset.x * sc.x / kM, c.offset.y * sc.y / kM);
}

// A box without a size of its own takes the object's rectangle.
inline void setBox(b2PolygonShape& s, const BoxCollider& b, Vec2 objectSize, Vec2 sc) {
    constexpr float kM = Physics::kUnitsPerMetre;
    Vec2 size = b.size.x > 0 ? b.size : objectSize;
    s.SetAsBox(std::max(0.001f, size.x * sc.x / 2 / kM), std::max(0.001f, size.y * sc.y / 2 / kM),
               b2Vec2(b.offset.x * sc.x / kM, b.offset.y * sc.y / kM), 0);
}

// A chain as two-sided segments: a piece is held whichever side of the wall it comes from.
inline std::vector<b2EdgeShape> chainSegments(const ChainCollider& ch, Vec2 sc) {
    constexpr float kM = Physics::kUnitsPerMetre;
    std::vector<b2Vec2> pts;
    for (auto p : ch.points) pts.emplace_back(p.x * sc.x / kM, p.y * sc.y / kM);
    if (ch.loop && pts.size() > 2) pts.push_back(pts.front());
    std::vector<b2EdgeShape> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        out.emplace_back();
        out.back().SetTwoSided(pts[i], pts[i + 1]);
    }
    return out;
}

// The body of object `o`, placed by `m` (its transform in its physics space): the type and
// settings of its Rigidbody (a static body without one), its place, and its angle (a dynamic
// body starts upright; its turn is its own from then on).
inline b2BodyDef bodyDefFor(const GameObject& o, const Affine& m) {
    constexpr float kM = Physics::kUnitsPerMetre;
    b2BodyDef bd;
    const auto* rb = o.get<Rigidbody>();
    bd.type = !rb ? b2_staticBody : rb->type == BodyType::Dynamic ? b2_dynamicBody
                              : rb->type == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
    if (rb) {
        bd.gravityScale = rb->gravityScale;
        bd.linearDamping = rb->linearDamping;
        bd.angularDamping = rb->angularDamping;
        bd.fixedRotation = rb->fixedRotation;
        bd.bullet = rb->bullet;
    }
    bd.position.Set(m.tx / kM, m.ty / kM);
    bd.angle = bd.type == b2_dynamicBody ? 0 : m.rotationDeg() * kPi / 180.f;
    return bd;
}

// Creates the fixtures of collider `col` on `body` from `fd` (fixtureDefFor, perhaps with user
// data), its shape at scale `sc` (a box without a size takes `objectSize`), and hands each to
// `made`: one for a circle or a box, one per segment for a chain. Probe colliders make none.
template <class F>
void createFixtures(b2Body* body, const Collider& col, Vec2 objectSize, Vec2 sc, b2FixtureDef fd, F&& made) {
    if (!stepped(col)) return;
    if (auto* c = dynamic_cast<const CircleCollider*>(&col)) {
        b2CircleShape circle;
        setCircle(circle, *c, sc);
        fd.shape = &circle;
        made(body->CreateFixture(&fd));
    } else if (auto* b = dynamic_cast<const BoxCollider*>(&col)) {
        b2PolygonShape poly;
        setBox(poly, *b, objectSize, sc);
        fd.shape = &poly;
        made(body->CreateFixture(&fd));
    } else if (auto* ch = dynamic_cast<const ChainCollider*>(&col)) {
        for (auto& edge : chainSegments(*ch, sc)) {
            fd.shape = &edge;
            made(body->CreateFixture(&fd));
        }
    }
}

}  // namespace gp
