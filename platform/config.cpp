// Build configuration from JSON, with the secret values overridable from the environment.
#include "config.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine.h"

namespace gp {

void Config::load(const std::string& path, Log& log) {
    std::ifstream f(path);
    if (f) {
        try {
            auto j = nlohmann::json::parse(f, nullptr, true, true);
            auto str = [&](const char* k, std::string& v) {
                if (j.contains(k) && j[k].is_string()) v = j[k].get<std::string>();
            };
            str("website", website);
            str("contactMail", contactMail);
            str("scoreServerUrl", scoreServerUrl);
            str("scoreAppId", scoreAppId);
            str("scoreRestKey", scoreRestKey);
            str("imageHostUrl", imageHostUrl);
            str("imageClientId", imageClientId);
            str("hashtags", hashtags);
            str("webIntentUrl", webIntentUrl);
            str("adBannerAppId", adBannerAppId);
            str("adBannerUnitId", adBannerUnitId);
            str("adVideoGameId", adVideoGameId);
        } catch (const std::exception& ex) {
            // The message names the file, never a value from it.
            log.error("config: " + path + " is not valid JSON; using built-in defaults");
        }
    }
    auto env = [](const char* k, std::string& v) {
        if (const char* s = std::getenv(k); s && *s) v = s;
    };
    env("GRIMPAW_SCORE_SERVER_URL", scoreServerUrl);
    env("GRIMPAW_SCORE_APP_ID", scoreAppId);
    env("GRIMPAW_SCORE_REST_KEY", scoreRestKey);
    env("GRIMPAW_IMAGE_CLIENT_ID", imageClientId);
}

}  // namespace gp
