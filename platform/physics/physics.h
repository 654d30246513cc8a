// 2D physics on Box2D: bodies follow their objects, 100 canvas units to the metre, a 50 Hz step.
//
// Colliders sit on the object they belong to. An object with colliders and no Rigidbody is a
// static body. Trigger shapes are sensors. Contacts that involve a trigger are reported per pair
// of objects: one begin when the first shape pair starts touching, one end when the last stops;
// they are collected during the Box2D step and dispatched after it, never inside Box2D callbacks.
// Hiding an object (or switching a collider off) ends its contacts at once, and the other objects
// get the end report; a trigger switched back on reports an overlap that is still there anew.
//
// Layers keep the broad phase lean: a piece's trigger meets only the solid shapes of pieces, never
// other triggers or walls.
//   "piece"  solid shape of a piece: meets pieces, walls, triggers and the line
//   "wall"   the jar: meets piece solids only
//   "sensor" a piece's trigger: meets piece solids only
//   "line"   the line above the jar: meets piece solids only
//   "special" solid shape of a special cat: like "piece", but the line never meets it (a cat
//            that lists what touches it must not list the line)
//   "probe"  a piece's neighbour circle: never stepped (no Box2D shape, no contact reports); what
//            it overlaps is asked for when it is needed (Physics::probeOverlaps). It meets what a
//            trigger would: piece and special solids. A piece's trigger on the sensor layer
//            triples the contacts of a full jar, which a query at a tap does not cost.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"

namespace gp {

enum class BodyType { Static, Kinematic, Dynamic };

// The collision bits of a layer (the list above): the layer's own bit, and the layers it meets.
struct LayerBits {
    uint16_t category, mask;
};
// The physics space an object's body simulates in (its nearest ancestor with PhysicsSpace), and
// the object's transform relative to it, composed downwards so a flattened space never needs
// inverting.
GameObject* physicsSpaceOf(GameObject* o);
Affine matrixInSpace(GameObject* o, GameObject* space);
// The layers of the list above, by their scene-data names.
enum class Layer { Piece, Wall, Sensor, Line, Special, Probe };
LayerBits layerBits(Layer layer);

// Marks the object whose local space the bodies below it are simulated in. The space itself may
// move, turn or stretch on screen (the jar does during the countdown and the straw-doll stage);
// the simulation inside it is not disturbed by that.
class PhysicsSpace final : public ComponentT<PhysicsSpace> {
public:
    static constexpr const char* kTypeName = "PhysicsSpace";
    static const Surface<PhysicsSpace> kSurface;
};

class Rigidbody final : public ComponentT<Rigidbody> {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1;
    float linearDamping = 0;
    float angularDamping = 0;
    bool fixedRotation = true;
    bool bullet = false;
    static const Surface<Rigidbody> kSurface;
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Layer layer = Layer::Piece;
    Vec2 offset{0, 0};
    float density = 1;
    float friction = 0.3f;
    float restitution = 0.05f;
    // The fields every collider has, taken over by each kind's table.
    static const Surface<Collider> kSurface;
    // Switch the shape off or on. Off ends its contacts; on reports overlaps anew.
    void SetEnabled(bool on);
    bool isEnabled() const { return enabled; }
};

class CircleCollider : public ComponentT<CircleCollider, Collider> {
public:
    static constexpr const char* kTypeName = "CircleCollider";
    float radius = 50;  // canvas units, before the object's scale
    static const Surface<CircleCollider> kSurface;
};

class BoxCollider : public ComponentT<BoxCollider, Collider> {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec2 size{0, 0};  // 0 = the object's rectangle
    static const Surface<BoxCollider> kSurface;
};

// A chain of line segments (the jar's inner wall).
class ChainCollider : public ComponentT<ChainCollider, Collider> {
public:
    static constexpr const char* kTypeName = "ChainCollider";
    std::vector<Vec2> points;
    bool loop = false;
    static const Surface<ChainCollider> kSurface;
};

struct PhysicsStats {
    int bodies = 0;
    int contacts = 0;
    uint64_t steps = 0;
};

class Physics {
public:
    explicit Physics(Engine& e);
    ~Physics();
    static constexpr float kUnitsPerMetre = 100.f;
    static constexpr float kStep = 1.f / 50.f;
    Vec2 gravity{0, -980.f};  // canvas units / s^2

    // Runs as many fixed steps as the frame's time asks for.
    void advance(float dt);
    // Time carried over to the next step (less than a step). A replay restores it where its run
    // starts, so the steps fall on the same frames.
    float carriedTime() const;
    void setCarriedTime(float seconds);
    void stepOnce();

    void objectActivated(GameObject* o);    // creates or enables its body
    void objectDeactivated(GameObject* o);  // disables it: contacts end at once
    void objectDestroyed(GameObject* o);
    void colliderChanged(Collider* c);
    PhysicsStats stats() const;

    // The objects whose solid round shapes overlap the probe circle of `o` (its CircleCollider on
    // the probe layer), exactly (centre distance under the two radii), with every body where the
    // last step left it and the probe at the scale `o`'s body was last brought in line with. `o`
    // itself and hidden objects are never listed, nor is anything if `o` is hidden or has no
    // probe. Appended to `out` once each, in no particular order.
    void probeOverlaps(GameObject* o, std::vector<GameObject*>& out) const;
    // What an answer of probeOverlaps is good for: it holds until the world steps, or a body or
    // shape leaves it (an object hidden or destroyed, a collider switched off). Both count up
    // from 0 and never go back.
    uint64_t stepCount() const;
    uint64_t removalCount() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace gp
