// Build configuration from JSON, with the secret values overridable from the environment.
#include "platform/storage/config.h"

#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/storage/json_limits.h"

namespace gp {

void Config::load(const std::string& path, Log& log) {
    // Messages name the file and the key, never a value from the file: it holds secrets.
    std::string text, error;
    nlohmann::json j;
    bool read = false;
    try {
        ReadFile got = readRegularFile(path, kJsonMaxBytes, text, error);
        if (got == ReadFile::Refused) log.error("config: " + error + "; using built-in defaults");
        if (got == ReadFile::Ok) {
            JsonLimits limits;
            limits.comments = true;
            j = parseJson(text, limits);
            read = true;
            if (!j.is_object()) {
                log.error("config: " + path + " is not a JSON object; using built-in defaults");
                read = false;
            }
        }
    } catch (const JsonError& ex) {
        log.error("config: " + path + " is not valid JSON (" + ex.what() + "); using built-in defaults");
    }
    if (read) {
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
    auto env = [](const char* k, std::string& v) {
        if (const char* s = std::getenv(k); s && *s) v = s;
    };
    env("GRIMPAW_SCORE_SERVER_URL", scoreServerUrl);
    env("GRIMPAW_SCORE_APP_ID", scoreAppId);
    env("GRIMPAW_SCORE_REST_KEY", scoreRestKey);
    env("GRIMPAW_IMAGE_CLIENT_ID", imageClientId);
    refuseControlCharacters(log);
}

namespace {
// A control character (C0, DEL, or a C1 one written in UTF-8) anywhere in `v`.
bool holdsControlCharacter(const std::string& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        unsigned char c = (unsigned char)v[i];
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < v.size() && (unsigned char)v[i + 1] >= 0x80 && (unsigned char)v[i + 1] <= 0x9f) return true;
    }
    return false;
}
}  // namespace

void Config::refuseControlCharacters(Log& log) {
    // Each value goes into a request's address or header lines (or an address the browser
    // opens): a line break there would start a header of its own. Such a value is not used.
    // The message names the key and where it came from, never the value.
    const Config defaults;
    struct Checked {
        const char* key;
        const char* envName;  // the environment variable that can set it, or null
        std::string Config::*value;
    };
    static const Checked kChecked[] = {
        {"website", nullptr, &Config::website},
        {"contactMail", nullptr, &Config::contactMail},
        {"scoreServerUrl", "GRIMPAW_SCORE_SERVER_URL", &Config::scoreServerUrl},
        {"scoreAppId", "GRIMPAW_SCORE_APP_ID", &Config::scoreAppId},
        {"scoreRestKey", "GRIMPAW_SCORE_REST_KEY", &Config::scoreRestKey},
        {"imageHostUrl", nullptr, &Config::imageHostUrl},
        {"imageClientId", "GRIMPAW_IMAGE_CLIENT_ID", &Config::imageClientId},
        {"hashtags", nullptr, &Config::hashtags},
        {"webIntentUrl", nullptr, &Config::webIntentUrl},
        {"adBannerAppId", nullptr, &Config::adBannerAppId},
        {"adBannerUnitId", nullptr, &Config::adBannerUnitId},
        {"adVideoGameId", nullptr, &Config::adVideoGameId},
    };
    for (const Checked& c : kChecked) {
        std::string& v = this->*c.value;
        if (!holdsControlCharacter(v)) continue;
        const char* fromEnv = c.envName ? std::getenv(c.envName) : nullptr;
        std::string where = fromEnv && *fromEnv ? std::string("the environment's ") + c.envName : "'" + std::string(c.key) + "'";
        log.error("config: " + where + " holds a control character (a line break or the like), which no address or header may "
                  "carry; it is not used");
        v = defaults.*c.value;
    }
}

}  // namespace gp
