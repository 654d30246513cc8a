// Bounded JSON parsing: a size cap checked before parsing, a depth cap checked by the parser's
// callback as each array or object opens, so nothing deeper is ever built.
#include "platform/storage/json_limits.h"


namespace gp {

namespace {

struct TooDeep {};

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while parsing
// value - invalid literal; last read: 'tru'" -> "line 1, column 5: syntax error while parsing
// value - invalid literal". The part that quotes the text is dropped: a text may hold secrets.
std::string plainParseError(const std::string& what) {
    std::string s = what;
    if (auto at = s.find("parse error at "); at != std::string::npos) s = s.substr(at + 15);
    else if (auto br = s.find("] "); br != std::string::npos) s = s.substr(br + 2);
    if (auto quote = s.find("; last read:"); quote != std::string::npos) s.erase(quote);
    return s;
}

// Where the text first opens more than `maxDepth` arrays and objects, as "line L, column C"
// (run only once the parser has refused the text, to say where).
std::string deepestPlace(std::string_view text, int maxDepth, bool comments) {
    int depth = 0, line = 1;
    size_t lineStart = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "somewhere";
}

}  // namespace

nlohmann::json parseJson(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        throw JsonError("larger than " + std::to_string(limits.maxBytes) + " bytes");
    const int maxDepth = limits.maxDepth;
    nlohmann::json::parser_callback_t cb = [maxDepth](int depth, nlohmann::json::parse_event_t ev, nlohmann::json&) {
        // `depth` counts the arrays and objects around the one that opens.
        if ((ev == nlohmann::json::parse_event_t::object_start || ev == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), cb, true, limits.comments);
    } catch (const TooDeep&) {
        throw JsonError(deepestPlace(text, maxDepth, limits.comments) + ": nested deeper than " +
                        std::to_string(maxDepth) + " levels");
    } catch (const nlohmann::json::parse_error& ex) {
        throw JsonError(plainParseError(ex.what()));
    } catch (const nlohmann::json::exception& ex) {
        // The parser reports a number too large for its type this way (out_of_range.406).
        throw JsonError(plainParseError(ex.what()));
    }
}

const char* jsonTypeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "true/false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "a number";
        default: return "an unusual value";
    }
}

}  // namespace gp
