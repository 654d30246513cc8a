// The pause overlay of a run: it says the game is paused, in the player's language, and offers
// Resume and "Back to title" (the run is abandoned, no score filed). The desktop keys open it
// (frontend/desktop_keys.h).
#pragma once
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class PauseMenu : public gp::ComponentT<PauseMenu> {
public:
    static constexpr const char* kTypeName = "PauseMenu";
    static const gp::Surface<PauseMenu> kSurface;
    gp::Label* heading = nullptr;  // "Paused"
    gp::Label* resume = nullptr;   // caption of the Resume button
    gp::Label* back = nullptr;     // caption of the "Back to title" button
    gp::Label* note = nullptr;     // that going back leaves the run unscored


    bool isOpen() const { return gameObject->activeSelf(); }
    // Shows the overlay and pauses the game (gp::Engine::setPaused).
    void Open();
    // Hides it; the run goes on where it stood.
    void Resume();
    // Abandons the run: the main scene is reloaded as the results' return does, so nothing of
    // the run is filed.
    void BackToTitle();
    void TextChange();

    // The overlay's texts in language `sub` (0..4): heading, resume, back, note.
    static std::vector<std::string> texts(int sub);
};

}  // namespace grimpaw
