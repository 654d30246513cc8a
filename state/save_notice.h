// The notice that the game cannot save: a small banner at the top of whatever screen shows, in
// the player's language, once a session (the store remembers it was shown), fading after a few
// seconds. It takes no touches: play goes on under it.
#pragma once
#include <string>

#include "platform/core/object.h"
#include "platform/storage/store.h"

namespace grimpaw {

// The notice's text in language `sub` (0..4) for `trouble`; empty for Trouble::None or a
// language out of range.
std::string saveNoticeText(int sub, gp::Store::Trouble trouble);

// Shows the notice over the current screen when the store reports a trouble the player has not
// been told of this session. Returns the notice's object, or null when nothing was shown.
gp::GameObject* showSaveNoticeIfNeeded(int sub);

inline constexpr const char* kSaveNoticeName = "SaveNotice";  // the notice's root object

}  // namespace grimpaw
