// Build configuration from JSON, with the secret values overridable from the environment.
#include "platform/storage/config.h"

#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/storage/json_limits.h"

namespace gp {

std::vector<std::string> Config::secrets() {
    std::vector<std::string> s;
    for (const Text& t : texts())
        if (t.secret && !t.value->empty()) s.push_back(*t.value);
    return s;
}

void Config::load(const std::string& path, Log& log) {
    // Messages name the file and the key, never a value from the file: it holds secrets.
    const std::vector<Text> keys = texts();
    std::vector<std::string> defaults;
    for (const Text& t : keys) defaults.push_back(*t.value);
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
        for (const Text& t : keys) str(t.key, *t.value);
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
    for (const Text& t : keys)
        if (t.envName) env(t.envName, *t.value);
    refuseControlCharacters(log, defaults);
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

void Config::refuseControlCharacters(Log& log, const std::vector<std::string>& defaults) {
    // Each value goes into a request's address or header lines (or an address the browser
    // opens): a line break there would start a header of its own. Such a value is not used.
    // The message names the key and where it came from, never the value.
    const std::vector<Text> keys = texts();
    for (size_t i = 0; i < keys.size() && i < defaults.size(); ++i) {
        const Text& c = keys[i];
        std::string& v = *c.value;
        if (!holdsControlCharacter(v)) continue;
        const char* fromEnv = c.envName ? std::getenv(c.envName) : nullptr;
        std::string where = fromEnv && *fromEnv ? std::string("the environment's ") + c.envName : "'" + std::string(c.key) + "'";
        log.error("config: " + where + " holds a control character (a line break or the like), which no address or header may "
                  "carry; it is not used");
        v = defaults[i];
    }
}

}  // namespace gp
