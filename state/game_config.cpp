// The game's configuration keys, read by the engine's configuration reader.
#include "state/game_config.h"

#include <cassert>

#include "platform/core/engine.h"

namespace grimpaw {

// Each entry ties a key to the address of a member, so the list must not outlive this object. A
// third value names the environment variable that overrides the key, and true marks a secret.
std::vector<gp::Config::Text> GameConfig::texts() {
    return {
        {"website", &website},
        {"contactMail", &contactMail},
        {"scoreServerUrl", &scoreServerUrl, "GRIMPAW_SCORE_SERVER_URL"},
        {"scoreAppId", &scoreAppId, "GRIMPAW_SCORE_APP_ID", true},
        {"scoreRestKey", &scoreRestKey, "GRIMPAW_SCORE_REST_KEY", true},
        {"imageHostUrl", &imageHostUrl},
        {"imageClientId", &imageClientId, "GRIMPAW_IMAGE_CLIENT_ID", true},
        {"hashtags", &hashtags},
        {"webIntentUrl", &webIntentUrl},
        {"adBannerAppId", &adBannerAppId},
        {"adBannerUnitId", &adBannerUnitId},
        {"adVideoGameId", &adVideoGameId},
    };
}

// Needs a configuration built by the game description's makeConfig; for another type, or none, the
// cast gives null and the assert stops builds that keep asserts.
GameConfig& gameConfig(gp::Engine& e) {
    auto* c = dynamic_cast<GameConfig*>(e.config.get());
    assert(c && "gameConfig: the engine's configuration was not made by the game's description");
    return *c;
}

GameConfig& gameConfig() { return gameConfig(gp::E()); }

}  // namespace grimpaw
