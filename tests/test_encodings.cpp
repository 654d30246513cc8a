// The engine's byte encodings: Base64 (the save's replays, the share post's picture) and FNV-1a
// (the replay's checksum).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/base64.h"
#include "platform/fnv1a.h"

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
