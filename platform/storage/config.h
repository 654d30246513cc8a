// The configuration that comes with the build: a JSON file (the XDG config directory, or
// --config) of text values the game declares and the engine's own numbers, environment
// variables overriding some. No secret is ever logged or shown.
#pragma once
#include <string>
#include <vector>

namespace gp {

class Log;

// The longest timeout the configuration accepts, in seconds.
constexpr double kHttpTimeoutMaxSeconds = 600;

// The reader of the configuration file. It reads the engine's own values (the online requests'
// timeouts) and the text values a game declares: the game's settings derive from it and list
// their keys in texts(), each bound to one of their fields, with the environment variable that
// overrides it and whether it is a secret. The game's description makes the engine's copy
// (game_description.h); without one it is this, with no texts.
class Config {
public:
    virtual ~Config() = default;

    // Every request to the online services gives up after these: seconds to connect, and
    // seconds for the whole exchange. A server that stalls or drips ends there, with the game
    // running on meanwhile.
    double httpConnectTimeout = 5;
    double httpTotalTimeout = 15;

    // One text value: its key in the file, the field it is read into, the environment variable
    // that overrides it (or null), and whether it is a secret (never logged or shown).
    struct Text {
        const char* key;
        std::string* value;
        const char* envName = nullptr;
        bool secret = false;
    };
    // The text values of the derived settings, in the order they are read and checked.
    virtual std::vector<Text> texts() { return {}; }

    // The secret values (empty ones left out): what a log line quoting a server must hide.
    std::vector<std::string> secrets();

    // Loads `path` if it exists (a missing file is fine; a broken, oversized or too deeply
    // nested one is logged and ignored; a key whose value is not of its type is logged with the
    // file and the key, and keeps its default), then applies the environment overrides, then
    // puts back the value it had before loading of every text holding a control character, with
    // a log line naming its key (never the value). Every message names the file and the key,
    // never a value.
    void load(const std::string& path, Log& log);

private:
    void refuseControlCharacters(Log& log, const std::vector<std::string>& defaults);
};

}  // namespace gp
