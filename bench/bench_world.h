// A bare Box2D world for the benchmarks: a copy of the bodies that the engine's physics world
// simulates (same shapes, layers, sensors, places and speeds), stepped with the same step length
// and iteration counts, but with no engine around it: no objects to follow, no contact reports,
// no components. The frame benchmarks compare a game frame against this.
#pragma once
#include <memory>
#include <cstdint>

namespace gp {

class Engine;

class BareWorld {
public:
    enum class Shapes {
        All,        // solid shapes and trigger shapes (sensors), as the game has them
        SolidOnly,  // trigger shapes left out
    };
    // Copies every body of the active objects in the loaded scenes.
    static std::unique_ptr<BareWorld> copyOf(Engine& e, Shapes shapes);
    ~BareWorld();

    // Brings the copy's set of bodies in line with the game's, between measured stretches: bodies
    // of objects that appeared (drops, overflow cats) are added where the game has them now, those
    // of objects that went are removed, and a body whose object changed size is rebuilt at its
    // place in the copy. Bodies present on both sides keep the copy's own motion.
    void follow(Engine& e);

    // `n` fixed steps of the game's step length (Physics::kStep).
    void step(int n);

    struct Impl;

private:
    BareWorld();
    std::unique_ptr<Impl> impl_;
};

}  // namespace gp
