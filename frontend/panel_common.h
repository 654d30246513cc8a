// What the title's panels share: the player's language and its font (putText, in
// state/shared_texts.h, sets a label in it), and the button sound.
#pragma once
#include <optional>
#include <string>

#include "platform/core/ui.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

// The player's language and its font, for a panel's texts; none while the game manager or the
// shared texts are missing or the language is not one of ours.
struct PanelLanguage {
    int language;
    const gp::FontRef& font;
};
inline std::optional<PanelLanguage> panelLanguage() {
    auto* gm = GameManager::instance();
    auto* t = SharedTexts::instance();
    if (!gm || !t || !validLanguage(gm->language)) return std::nullopt;
    return PanelLanguage{gm->language, t->font(gm->language)};
}

// The plain button sound, when the game manager is there.
inline void buttonSound() {
    if (auto* gm = GameManager::instance()) gm->playVanishSound();
}

}  // namespace grimpaw
