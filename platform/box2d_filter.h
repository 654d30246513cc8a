// The Box2D collision filter of a collider, shared by the game's physics and the benchmarks' bare
// world so both keep the same layer rules. Only platform/ includes it.
#pragma once
#include <box2d/box2d.h>

#include "physics.h"

namespace gp {

// A piece's trigger shape goes in the sensor layer: it meets the other pieces' solid shapes,
// not their triggers.
inline b2Filter filterFor(const Collider& c) {
    LayerBits bits = layerBits(c.isTrigger && c.layer == "piece" ? "sensor" : c.layer);
    b2Filter f;
    f.categoryBits = bits.category;
    f.maskBits = bits.mask;
    return f;
}

}  // namespace gp
