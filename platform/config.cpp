// Build configuration from JSON, with the secret values overridable from the environment.
#include "config.h"

#include <cstdlib>

#include "engine.h"
#include "files.h"
#include "json_limits.h"

namespace gp {

// Fills the configuration in layers: the members' initial values stand first, the JSON file
// replaces those it names with a usable value, and the environment is applied last. The file is
// parsed whole before any member changes, so a syntax error leaves them all untouched. After that
// each key is judged alone, and one wrong entry costs only its own setting. Problems are logged
// and loading carries on.
void Config::load(const std::string& path, Log& log) {
    // Messages name the file and the key, never a value from the file: it holds secrets.
    std::string text, error;
    nlohmann::json j;
    bool read = false;
    try {
        // A result other than Ok or Refused logs nothing here and leaves `read` false, so the file
        // step is skipped quietly.
        ReadFile got = readRegularFile(path, kJsonMaxBytes, text, error);
        if (got == ReadFile::Refused) log.error("config: " + error + "; using built-in defaults");
        if (got == ReadFile::Ok) {
            JsonLimits limits;
            limits.comments = true;
            j = parseJson(text, limits);
            read = true;
            // Valid JSON may still be an array or a bare number, such as [1, 2], which has no keys
            // to look up.
            if (!j.is_object()) {
                log.error("config: " + path + " is not a JSON object; using built-in defaults");
                read = false;
            }
        }
    } catch (const JsonError& ex) {
        log.error("config: " + path + " is not valid JSON (" + ex.what() + "); using built-in defaults");
    }
    if (read) {
        // An absent key returns silently and keeps the member as it was; a present key of another
        // type, null included, is logged by type name only.
        auto str = [&](const char* k, std::string& v) {
            auto it = j.find(k);
            if (it == j.end()) return;
            if (it->is_string()) v = it->get<std::string>();
            else
                log.error("config: " + path + ": '" + k + "' should be a string, not " + jsonTypeName(*it) +
                          "; using the default");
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
        // Seconds for the online services' requests: a number in (0, kHttpTimeoutMaxSeconds].
        auto seconds = [&](const char* k, double& v) {
            auto it = j.find(k);
            if (it == j.end()) return;
            // Integers and fractions both pass: 0.5 is taken, while 0 and -3 are logged and leave
            // `v` alone, so the message can print it as the value still in force.
            if (it->is_number() && it->get<double>() > 0 && it->get<double>() <= kHttpTimeoutMaxSeconds) v = it->get<double>();
            else
                log.error("config: " + path + ": '" + k + "' should be a number of seconds above 0 and up to " +
                          std::to_string((int)kHttpTimeoutMaxSeconds) + ", not " +
                          (it->is_number() ? std::string("a number outside that range") : std::string(jsonTypeName(*it))) +
                          "; using the default (" + nlohmann::json(v).dump() + ")");
        };
        seconds("httpConnectTimeout", httpConnectTimeout);
        seconds("httpTotalTimeout", httpTotalTimeout);
    }
    // A variable set to the empty string counts as unset, so it cannot blank out a value from the
    // file.
    auto env = [](const char* k, std::string& v) {
        if (const char* s = std::getenv(k); s && *s) v = s;
    };
    // These stand outside the `read` block so that they apply even when the file gave nothing.
    env("GRIMPAW_SCORE_SERVER_URL", scoreServerUrl);
    env("GRIMPAW_SCORE_APP_ID", scoreAppId);
    env("GRIMPAW_SCORE_REST_KEY", scoreRestKey);
    env("GRIMPAW_IMAGE_CLIENT_ID", imageClientId);
}

}  // namespace gp
