// The game's four modes, by the index the save keeps under "MODE" and every per-mode table
// (texts, speeds, best scores, best runs) is laid out by. The fourth (index 3) has the straw-doll
// bonus stage.
#pragma once

namespace grimpaw {

inline constexpr int kModeCount = 4;

// Whether `mode` is one of the modes (an index a per-mode table may be read at).
constexpr bool validMode(int mode) { return mode >= 0 && mode < kModeCount; }

}  // namespace grimpaw
