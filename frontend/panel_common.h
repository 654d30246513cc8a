// What the title's panels share: the player's language and its font (putText, in
// state/shared_texts.h, sets a label in it), and the button sound.
#pragma once
#include <optional>
#include <string>

#include "platform/ui.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

// The player's language and its font, for a panel's texts; none while the game manager or the
// shared texts are missing or the language is not one of ours.
struct PanelLanguage {
    int sub;
    const gp::FontRef& font;
};
inline std::optional<PanelLanguage> panelLanguage() {
    auto* gm = GameManager::Instance();
    auto* t = Game_mode_2::Instance();
    if (!gm || !t || !validLanguage(gm->sub)) return std::nullopt;
    return PanelLanguage{gm->sub, t->font(gm->sub)};
}

// The plain button sound, when the game manager is there.
inline void buttonSound() {
    if (auto* gm = GameManager::Instance()) gm->Se();
}

}  // namespace grimpaw
