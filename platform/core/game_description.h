// What the engine is told about the game it runs, once, at start-up: the size of the canvas its
// scenes are laid out on, the names of its fonts and its configuration's settings. The game describes itself before main (from
// a table in its library, which every program links whole, as its component classes register
// themselves), so the programs, the tests, the benchmarks and the fuzz targets all run the same
// game; the engine reads the description wherever it draws, fits or names a font.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace gp {

class Config;

struct GameDescription {
    // The reference canvas in canvas units (origin at the centre, y up), scaled to the output
    // and letterboxed.
    Vec2 canvas;
    // The fonts scene data may name, each a face of the system's font collection (its index in
    // the collection). An unknown name gets the first face.
    struct Font {
        std::string name;
        int face = 0;
    };
    std::vector<Font> fonts;
    // Makes the engine's configuration: the game's settings, a Config that declares their keys
    // (config.h). Unset: a Config of the engine's own values alone.
    std::function<std::unique_ptr<Config>()> makeConfig;
};

// Describes the game; called once, before any engine is made. Returns true, for a registration
// at namespace scope.
bool describeGame(GameDescription d);
// The description. The game must have described itself (an assertion says so otherwise).
const GameDescription& game();

}  // namespace gp
