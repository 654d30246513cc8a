// Bounded JSON: every JSON text the game reads (scene data, the configuration, replies from
// servers) is parsed through parseJson, which refuses a text larger than a size cap or nested
// deeper than a depth cap before it is built. Code that walks the result recursively (the scene
// loader, printing for the log) can then rely on the depth being small.
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gp {

// Nesting of arrays and objects: the deepest scene file is 10 levels, a server reply about 4.
constexpr int kJsonMaxDepth = 64;
// Bytes of one JSON text: a scene file is under 20 KiB, the configuration under 1 KiB. A reply
// from a server passes its own, smaller cap.
constexpr size_t kJsonMaxBytes = size_t{4} << 20;

struct JsonLimits {
    size_t maxBytes = kJsonMaxBytes;
    int maxDepth = kJsonMaxDepth;
    bool comments = false;  // accept // and /* */ comments (our own data files use them)
};

// A text that is not JSON or breaks a limit. what() says where and why in plain words
// ("line 3, column 7: syntax error while parsing value - unexpected '}'", "line 1, column 65:
// nested deeper than 64 levels", "larger than 4194304 bytes"), never a library's numbered
// message, and never quotes the text (it may hold secrets).
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses `text` within `limits`. Throws JsonError.
nlohmann::json parseJson(std::string_view text, const JsonLimits& limits = {});

// A JSON value's type in words, for messages: "a string", "a number", "a list", "an object"...
const char* jsonTypeName(const nlohmann::json& v);

}  // namespace gp
