// The names the score board takes, and the name the game sends for a stored one. Both sides keep
// the same rule: 0 to 10 code points of valid UTF-8 (no lone surrogate), no C0 or C1 control
// character (U+0000-U+001F, U+007F-U+009F), and a name that is not empty has a visible character:
// it is not made only of white space, format characters (Cf, such as U+200B) and combining
// marks. Format characters among visible ones (a ZWJ inside an emoji) are fine.
#pragma once
#include <string>
#include <string_view>

namespace grimpaw {

// The most code points a board name holds.
constexpr int kBoardNameMaxChars = 10;

// Whether the board takes `name` as it is.
bool nameFitsBoard(std::string_view name);

// The name a record of a player named `stored` goes (and its run is recorded) under: `stored`
// when the board takes it, else the empty name, which every list shows as "No Name" in its
// viewer's language.
std::string boardName(const std::string& stored);

// "No Name" in language `sub` (0..4; English otherwise): how a list shows the empty name.
const char* noNameText(int language);

// How a list shows a record's name to a viewer in language `sub`: as it is, or "No Name" in that
// language for the empty name (and for the English "No Name" older versions sent).
std::string shownName(const std::string& name, int language);

}  // namespace grimpaw
