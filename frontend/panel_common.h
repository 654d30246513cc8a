// What the title's panels share: a label set in the player's language (its text and that
// language's font), and the button sound.
#pragma once
#include <string>

#include "platform/ui.h"
#include "state/game_manager.h"

namespace grimpaw {

// Sets the text of `l` (nothing when null) and the font of the language it is written in.
inline void putText(gp::Label* l, const std::string& s, const gp::FontRef& f) {
    if (!l) return;
    l->SetText(s);
    l->font = f;
}

// The plain button sound, when the game manager is there.
inline void buttonSound() {
    if (auto* gm = GameManager::Instance()) gm->Se();
}

}  // namespace grimpaw
