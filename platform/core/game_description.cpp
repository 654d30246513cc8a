// The game's description, given once at start-up (see game_description.h).
#include "platform/core/game_description.h"

#include <cassert>
#include <utility>

namespace gp {

namespace {
// Made on first use: the game's registration may run before this file's own initialisation.
GameDescription& described() {
    static GameDescription d;
    return d;
}
bool& isDescribed() {
    static bool given = false;
    return given;
}
}  // namespace

bool describeGame(GameDescription d) {
    assert(!isDescribed() && "describeGame: the game describes itself once");
    assert(d.canvas.x > 0 && d.canvas.y > 0 && "describeGame: the canvas needs a width and a height");
    described() = std::move(d);
    isDescribed() = true;
    return true;
}

const GameDescription& game() {
    assert(isDescribed() && "game(): the game has not described itself (describeGame) before the engine started");
    return described();
}

}  // namespace gp
