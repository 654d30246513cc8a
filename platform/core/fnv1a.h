// FNV-1a, 64 bits: a fast hash of bytes, for checksums and for telling things apart (never
// against someone who chooses the bytes; SHA-256 is in platform/sha256.h). The replay's checksum
// is this hash, so its value for given bytes must never change.
#pragma once
#include <cstdint>
#include <string_view>

namespace gp {

constexpr uint64_t kFnv1aStart = 14695981039346656037ull;

// The hash of `bytes` continued from `h` (a previous result, or kFnv1aStart to begin): pieces
// hashed one after another give the hash of them joined.
inline uint64_t fnv1a(std::string_view bytes, uint64_t h = kFnv1aStart) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace gp
