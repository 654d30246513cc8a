// UTF-8 as the game reads every text: a sequence that encodes no character (an overlong form, a
// surrogate, a value beyond U+10FFFF) is bad bytes, each shown as U+FFFD and counted as one
// character, in the decoder and the counting rule alike; so no such form can stand for "/".
#include <gtest/gtest.h>

#include "platform/render/utf8.h"

using namespace gp;

TEST(Utf8, OnlyTheShortestFormOfACharacterDecodes) {
    const char32_t bad = 0xFFFD;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string decoded;
    } cases[] = {
        {"overlong '/' in two bytes", "\xC0\xAF", {bad, bad}},
        {"overlong U+007F in two bytes", "\xC1\xBF", {bad, bad}},
        {"overlong '/' in three bytes", "\xE0\x80\xAF", {bad, bad, bad}},
        {"overlong U+07FF in three bytes", "\xE0\x9F\xBF", {bad, bad, bad}},
        {"overlong '/' in four bytes", "\xF0\x80\x80\xAF", {bad, bad, bad, bad}},
        {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", {bad, bad, bad, bad}},
        {"the first surrogate", "\xED\xA0\x80", {bad, bad, bad}},
        {"the last surrogate", "\xED\xBF\xBF", {bad, bad, bad}},
        {"U+110000", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
        {"a lead beyond F4", "\xF5\x80\x80\x80", {bad, bad, bad, bad}},
        {"a bad form between good ones", "a\xC0\xAF" "b", {U'a', bad, bad, U'b'}},
        {"a lead cut short", "\xE3\x81", {bad, bad}},
        {"U+0080", "\xC2\x80", {0x80}},
        {"U+07FF", "\xDF\xBF", {0x7FF}},
        {"U+0800", "\xE0\xA0\x80", {0x800}},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"U+E000, above them", "\xEE\x80\x80", {0xE000}},
        {"U+10000", "\xF0\x90\x80\x80", {0x10000}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"a name with a cat", "ねこ\xF0\x9F\x90\x88", {U'ね', U'こ', 0x1F408}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::decodeUtf8(c.bytes), c.decoded);
        EXPECT_EQ(codePointCount(c.bytes), (int)c.decoded.size()) << "counted as decoded";
        // Taking the last character off, one at a time, goes by the same characters.
        std::string s = c.bytes;
        size_t taken = 0;
        for (; !s.empty(); ++taken) s.erase(lastCodePointStart(s));
        EXPECT_EQ(taken, c.decoded.size());
        for (char32_t cp : c.decoded)
            if (cp != bad) EXPECT_EQ(text::decodeUtf8(text::encodeUtf8(cp)), std::u32string(1, cp));
    }
}
