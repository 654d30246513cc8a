// Registers the game-state component classes by name for the scene data.
#include "platform/scene.h"
#include "state/game_manager.h"
#include "state/game_mode_2.h"

namespace grimpaw {
void registerStateComponents() {
    gp::registerComponentClass<GameManager>();
    gp::registerComponentClass<Game_mode_2>();
    // Every screen of the main scene reaches these two through Instance() without looking.
    gp::requireInScene("Game", GameManager::kTypeName);
    gp::requireInScene("Game", Game_mode_2::kTypeName);
}
}  // namespace grimpaw
