// What the title's panels share: a label set in the player's language (its text and that
// language's font), and the button sound.
#pragma once
#include <optional>
#include <string>

#include "platform/ui.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

// Sets the text of `l` (nothing when null) and the font of the language it is written in.
inline void putText(gp::Label* l, const std::string& s, const gp::FontRef& f) {
    if (!l) return;
    l->SetText(s);
    l->font = f;
}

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
