// Configuration values that come with the build: the makers' website and contact address, the
// score-board server, the image host, the hashtags, the web-intent address, the ad identifiers.
// Read from a JSON file (the XDG config directory, or --config); environment variables override
// the secret ones. No secret is ever logged or shown.
#pragma once
#include <string>

namespace gp {

class Log;

struct Config {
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

    // Loads `path` if it exists (a missing file is fine; a broken one is logged and ignored),
    // then applies the environment overrides.
    void load(const std::string& path, Log& log);
};

}  // namespace gp
