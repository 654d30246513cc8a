// Whole numbers as the game shows scores: digits in groups of three parted by commas
// ("1,234,567", "-1,000", "0"), whatever the language.
#pragma once
#include <string>

namespace grimpaw {

inline std::string withSeparators(long long v) {
    // Through the unsigned value, so the most negative number has a magnitude too.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string digits = std::to_string(u), out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (v < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace grimpaw
