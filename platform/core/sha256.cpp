// SHA-256 through OpenSSL's EVP interface.
#include "platform/core/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace gp {

// Runs bytes through one OpenSSL digest context, set up on construction, advanced by each add()
// and finished by hex(), with a failed OpenSSL call thrown as std::runtime_error.
struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : s_(std::make_unique<State>()) {
    s_->ctx = EVP_MD_CTX_new();
    // If this throws, s_ is already built, so its State still frees the context.
    if (!s_->ctx || EVP_DigestInit_ex(s_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

// Defined here because unique_ptr needs State complete to delete it.
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(s_->ctx, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::string Sha256::hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finalising ends the context: a later add() or hex() would need a fresh init.
    if (EVP_DigestFinal_ex(s_->ctx, md, &n) != 1) throw std::runtime_error("SHA-256 failed");
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        // High four bits first: byte 0xa7 gives 'a', then '7'.
        out.push_back(digits[md[i] >> 4]);
        out.push_back(digits[md[i] & 15]);
    }
    return out;
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 h;
    h.add(bytes);
    return h.hex();
}

}  // namespace gp
