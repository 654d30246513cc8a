// The game's configuration: the makers' website and contact address, the score-board server,
// the image host, the hashtags, the web-intent address and the ad identifiers, read with the
// engine's configuration reader (platform/storage/config.h) from the same file. Environment
// variables override the server's address and the secret ones.
#pragma once
#include <string>
#include <vector>

#include "platform/storage/config.h"

namespace gp {
class Engine;
}

namespace grimpaw {

struct GameConfig : gp::Config {
    std::string website = "https://vetchwood.example/grimpaw";
    std::string contactMail = "support@vetchwood.example";
    std::string scoreServerUrl;      // Parse Server REST base, e.g. http://127.0.0.1:1337/parse
    std::string scoreAppId;          // secret: GRIMPAW_SCORE_APP_ID
    std::string scoreRestKey;        // secret: GRIMPAW_SCORE_REST_KEY
    std::string imageHostUrl = "https://api.imgur.com";  // the image host's API address
    std::string imageClientId;       // secret: GRIMPAW_IMAGE_CLIENT_ID
    std::string hashtags = "Grimpaw";  // comma-separated
    std::string webIntentUrl = "https://twitter.com";  // scheme and host of the post's web intent
    std::string adBannerAppId = "grimpaw-banner-app";
    std::string adBannerUnitId = "grimpaw-banner-unit";
    std::string adVideoGameId = "grimpaw-video-game";

    std::vector<Text> texts() override;
};

// The engine's configuration, which the game's description makes a GameConfig.
GameConfig& gameConfig(gp::Engine& e);
// The same for the running engine (gp::E()).
GameConfig& gameConfig();

}  // namespace grimpaw
