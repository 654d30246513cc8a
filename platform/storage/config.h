// Configuration values that come with the build: the makers' website and contact address, the
// score-board server, the image host, the hashtags, the web-intent address, the ad identifiers.
// Read from a JSON file (the XDG config directory, or --config); environment variables override
// the secret ones. No secret is ever logged or shown.
#pragma once
#include <string>
#include <vector>

namespace gp {

class Log;

// The longest timeout the configuration accepts, in seconds.
constexpr double kHttpTimeoutMaxSeconds = 600;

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
    // Every request to the online services (score board, image host) gives up after these:
    // seconds to connect, and seconds for the whole exchange. A server that stalls or drips ends
    // there, with the game running on meanwhile.
    double httpConnectTimeout = 5;
    double httpTotalTimeout = 15;

    // The secret values above (empty ones left out): what a log line quoting a server must hide.
    std::vector<std::string> secrets() const {
        std::vector<std::string> s;
        for (const std::string* v : {&scoreAppId, &scoreRestKey, &imageClientId})
            if (!v->empty()) s.push_back(*v);
        return s;
    }

    // Loads `path` if it exists (a missing file is fine; a broken, oversized or too deeply
    // nested one is logged and ignored; a key whose value is not a string is logged with the
    // file and the key, and keeps its default), then applies the environment overrides.
    // Every message names the file and the key, never a value.
    void load(const std::string& path, Log& log);

    // Puts back the default of every value holding a control character, with a log line naming
    // its key (never the value). load ends with it.
    void refuseControlCharacters(Log& log);
};

}  // namespace gp
