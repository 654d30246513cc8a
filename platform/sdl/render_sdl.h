// What the SDL renderer's parts share (internal to platform/: the renderer, its picture and label
// caches): the largest texture they make and a tint in SDL's colour type.
#pragma once
#include <SDL2/SDL.h>

#include "platform/core/math.h"

namespace gp {

// The largest texture side (pixels) a picture raster or a label's text is made at; larger asks
// are made at this size and drawn stretched.
inline constexpr int kMaxRaster = 4096;

// `c` with its alpha multiplied by `alpha` (0..1), as 8-bit SDL colour.
inline SDL_Color sdlColor(const Color& c, float alpha = 1) {
    Color k = c;
    k.a *= alpha;
    return {k.r8(), k.g8(), k.b8(), k.a8()};
}

}  // namespace gp
