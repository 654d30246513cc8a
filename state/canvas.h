// The game's reference canvas, in canvas units: a portrait phone screen, origin at the centre,
// y up. The engine is told it at start-up (state/game_description.cpp).
#pragma once

namespace grimpaw {

inline constexpr float kCanvasW = 750.f;
inline constexpr float kCanvasH = 1334.f;

}  // namespace grimpaw
