// What the engine is told about Grimpaw before main: its canvas, its fonts and its configuration (the programs link
// the game whole, so every one of them describes the game the same way).
#include "platform/core/game_description.h"

#include "state/canvas.h"
#include "state/game_config.h"

namespace grimpaw {

namespace {

// Faces of the Noto Sans CJK collection, in the order Debian's fonts-noto-cjk ships them.
enum Face { JP = 0, KR = 1, SC = 2, TC = 3 };

gp::GameDescription description() {
    gp::GameDescription d;
    d.canvas = {kCanvasW, kCanvasH};
    d.fonts = {
        {"jp_font", JP},
        {"ch_font", TC},
        {"ch_font2", SC},
        {"ko_font", KR},
        // The story's font tags name the fonts of the language they were written in.
        {"chine SDF", TC},
        {"mini-jian-caocuyuan SDF", SC},
        {"kankoku SDF", KR},
    };
    d.makeConfig = [] { return std::make_unique<GameConfig>(); };
    return d;
}

[[maybe_unused]] const bool kDescribed = gp::describeGame(description());

}  // namespace

}  // namespace grimpaw
