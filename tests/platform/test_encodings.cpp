// The engine's byte encodings: Base64 (the save's replays, the share post's picture), FNV-1a
// (the replay's checksum) and percent-encoding (the score board's and the share post's URLs).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/core/base64.h"
#include "platform/core/fnv1a.h"
#include "platform/net/http.h"

using namespace gp;

TEST(Encodings, Base64RoundTripsEveryLengthAndByte) {
    const struct {
        std::string bytes, text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                 {std::string("\0\xff\xfe", 3), "AP/+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(toBase64(c.bytes), c.text);
        EXPECT_EQ(fromBase64(c.text), c.bytes) << c.text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += (char)i;
    EXPECT_EQ(fromBase64(toBase64(all)), all);
}

// What the save holds is read in the strict form toBase64 writes, with the unused bits of
// the last character before the padding let through.
TEST(Encodings, Base64ReadsOnlyTheFormItWrites) {
    EXPECT_EQ(fromBase64("Zh=="), "f") << "unused low bits";
    EXPECT_EQ(fromBase64("Zm9="), "fo") << "unused low bits";
    for (const char* bad : {"Zg=", "Zg", "Zg==Zg==", "Z===", "====", "=g==", "Zm=v", "Zm9v!A==", "Zm9v\n",
                            " Zm9v", "Zm9-", "Zm9_"})
        EXPECT_EQ(fromBase64(bad), std::nullopt) << bad;
    EXPECT_EQ(fromBase64(std::string_view("Zm9v\0AAA", 8)), std::nullopt) << "a NUL inside";
}

// The replay's checksum is FNV-1a of its bytes: these published values must never change.
TEST(Encodings, Fnv1aGivesThePublishedValues) {
    EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(fnv1a("bar", fnv1a("foo")), fnv1a("foobar")) << "pieces continue the hash";
}

// The desktop escapes with curl, the browser build without it: both give the same text. The
// cases are what the game sends (post texts in every language, hashtags, a base64 picture, the
// score board's class names and record ids) and every single byte.
TEST(Encodings, PercentEncodingIsTheSameWithAndWithoutCurl) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"", ""},
        {"HighScore1", "HighScore1"},
        {"Az09-._~", "Az09-._~"},
        {"a b+c/d=e", "a%20b%2Bc%2Fd%3De"},
        {"!'()*", "%21%27%28%29%2A"},
        {"#Grimpaw&x?y:z;@,$", "%23Grimpaw%26x%3Fy%3Az%3B%40%2C%24"},
        {"\"<>\\^`{|}%", "%22%3C%3E%5C%5E%60%7B%7C%7D%25"},
        {"line\nbreak\t", "line%0Abreak%09"},
        {"\xE3\x81\xAD\xE3\x81\x93", "%E3%81%AD%E3%81%93"},
        {"Mi\xC3\xA9" "au 12,345", "Mi%C3%A9au%2012%2C345"},
        {"\xF0\x9F\x90\xBE", "%F0%9F%90%BE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Http::escape(c.text), c.escaped) << c.text;
        EXPECT_EQ(Http::escapeWithoutCurl(c.text), c.escaped) << c.text;
    }
    for (int b = 0; b < 256; ++b) {
        std::string one(1, (char)b);
        EXPECT_EQ(Http::escape(one), Http::escapeWithoutCurl(one)) << "byte " << b;
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += (char)b;
    EXPECT_EQ(Http::escape(all), Http::escapeWithoutCurl(all)) << "a NUL inside";
    const std::string huge(8'000'001, '/');  // beyond what curl escapes itself
    EXPECT_EQ(Http::escape(huge), Http::escapeWithoutCurl(huge));
}
