// The game's languages, by the index the save keeps under "SUB" and every text table is laid out
// by: 0 Japanese, 1 English, 2 Traditional Chinese, 3 Simplified Chinese, 4 Korean.
#pragma once
#include <array>

namespace grimpaw {

inline constexpr int kLanguageCount = 5;

// Whether `sub` is one of the languages (an index a text table may be read at).
constexpr bool validLanguage(int sub) { return sub >= 0 && sub < kLanguageCount; }

// One text in every language, by language index.
using LanguageRow = std::array<const char*, kLanguageCount>;

}  // namespace grimpaw
