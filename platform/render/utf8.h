// UTF-8, the one encoding of every text in the game (scene data, saves, names, server replies).
// Code points are what the player counts as characters: a name's length, a field's limit, the
// typewriter's progress. Bad bytes decode as U+FFFD and count as one character each; the bytes
// of a form that encodes no character (overlong, a surrogate, beyond U+10FFFF) are bad bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace gp {

// The length in bytes of the sequence a lead byte starts: 1 to 4, or 0 for a byte that cannot
// start one (a continuation byte or an invalid one).
constexpr int utf8SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
}
constexpr bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the whole sequence that starts at s[i] (its lead byte and as many continuation
// bytes as that announces), or 0 when none starts there: a byte that cannot lead, a lead cut
// short, or a sequence that encodes no character (an overlong form such as C0 AF for "/", a
// surrogate U+D800..U+DFFF, or a value beyond U+10FFFF). A character of the text is such a
// sequence, or else one byte on its own (a bad byte, shown as U+FFFD).
constexpr size_t utf8WholeSequenceAt(std::string_view s, size_t i) {
    unsigned char lead = (unsigned char)s[i];
    size_t len = (size_t)utf8SequenceLength(lead);
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if (!isUtf8Continuation((unsigned char)s[i + k])) return 0;
    if (len == 1) return 1;
    // The lead and the second byte bound the value: the shortest form only, no surrogate, at
    // most U+10FFFF.
    unsigned char second = (unsigned char)s[i + 1];
    if (lead < 0xC2 || lead > 0xF4) return 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) return 0;
    if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) return 0;
    return len;
}
// The bytes of the character at s[i]: its whole sequence, or the one bad byte.
constexpr size_t utf8CharacterAt(std::string_view s, size_t i) {
    size_t len = utf8WholeSequenceAt(s, i);
    return len ? len : 1;
}
// The code point of the character at s[i] (utf8CharacterAt's bytes): U+FFFD for a bad byte.
constexpr char32_t utf8CodePointAt(std::string_view s, size_t i) {
    size_t len = utf8WholeSequenceAt(s, i);
    unsigned char c = (unsigned char)s[i];
    if (len == 0) return 0xFFFD;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
    return cp;
}

// Characters in `s`, counted as they are decoded and shown (text::decodeUtf8).
inline int codePointCount(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); i += utf8CharacterAt(s, i)) ++n;
    return n;
}
// Where the last character of `s` starts (0 for an empty text), by the same rule as
// utf8CharacterAt: a whole sequence that ends the text, or else its last byte alone.
inline size_t lastCodePointStart(std::string_view s) {
    if (s.empty()) return 0;
    size_t end = s.size();
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        size_t at = end - back;
        if (isUtf8Continuation((unsigned char)s[at])) continue;
        return utf8WholeSequenceAt(s, at) == back ? at : end - 1;
    }
    return end - 1;
}

namespace text {
// Decodes UTF-8 into code points, one per utf8CharacterAt (bad bytes become U+FFFD). Defined in
// text_layout.cpp.
std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(char32_t c);
}  // namespace text

}  // namespace gp
