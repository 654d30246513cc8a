/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time, through a
 * 24-bit group held in one integer. The decoder returns nothing as soon as one group is malformed,
 * so callers get no partial result.
 */
#include "platform/core/base64.h"

#include <cstdint>

namespace gp {

std::string toBase64(std::string_view in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast through unsigned char keeps a byte of 0x80 or more from sign-extending over the
        // other bits. A lone "M" (0x4D) gives indices 19 and 16, then padding: "TQ==".
        uint32_t v = (uint32_t)(unsigned char)in[i] << 16;
        if (i + 1 < in.size()) v |= (uint32_t)(unsigned char)in[i + 1] << 8;
        if (i + 2 < in.size()) v |= (unsigned char)in[i + 2];
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (in.size() % 4) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        // "TQ==" counts 2 and "TWE=" counts 1; "TQ=E" counts 0, so val meets the '=' and the group
        // is refused.
        int pad = (in[i + 3] == '=') + (in[i + 2] == '=' && in[i + 3] == '=');
        if (pad && i + 4 != in.size()) return std::nullopt;
        int a = val(in[i]), b = val(in[i + 1]), c = pad >= 2 ? 0 : val(in[i + 2]), d = pad >= 1 ? 0 : val(in[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0) return std::nullopt;
        uint32_t v = (uint32_t)a << 18 | (uint32_t)b << 12 | (uint32_t)c << 6 | (uint32_t)d;
        out += (char)(v >> 16);
        if (pad < 2) out += (char)(v >> 8);
        if (pad < 1) out += (char)v;
    }
    return out;
}

}  // namespace gp
