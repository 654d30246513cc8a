// SHA-256 digests. Only the command-line replay check uses them, so the game itself never needs
// the library. One interface, two forms: on the desktop OpenSSL's libcrypto (platform/sha256.cpp);
// the browser build has no OpenSSL, so it carries a portable form of its own
// (platform/web/sha256_web.cpp) that gives the same digests.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace gp {

// A digest fed piece by piece: add() the bytes, then hex() once for the 64 lower-case hex digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(std::string_view bytes);
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The digest of `bytes` as 64 hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace gp
