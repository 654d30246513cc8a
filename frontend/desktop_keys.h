// The desktop keys: DesktopKeys answers them. Escape (or the Back key, a controller's B) closes the
// panel on top (as its close button does), on the title with nothing open it asks whether to quit
// (QuitConfirm); Escape or P (a controller's Start) in a run opens the pause overlay (PauseMenu),
// and a window that loses focus during a run pauses it there too. It also takes the player's
// saved controls for the scene load.
#pragma once
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class PauseMenu;
class TitleScreen;

class DesktopKeys : public gp::ComponentT<DesktopKeys> {
public:
    static constexpr const char* kTypeName = "BackKey";
    static const gp::Surface<DesktopKeys> kSurface;

    // The panels that Escape closes, from the lowest drawn to the topmost, each with the button
    // that closes it (`closers`, same order and length): Escape clicks the closer of the topmost
    // one shown. A panel can be its own closer (the completion picture closes on a tap).
    std::vector<gp::GameObject*> panels;
    std::vector<gp::GameObject*> closers;
    gp::GameObject* run = nullptr;    // the run panel: while it shows, a run is on
    gp::GameObject* pause = nullptr;  // the pause overlay, carrying PauseMenu
    gp::GameObject* title = nullptr;  // the title screen, carrying TitleScreen
    gp::GameObject* quit = nullptr;   // the quit question, carrying QuitConfirm

    void Awake() override;  // takes the engine's desktop keys for this scene load

    // True while a run is on (the run panel shows).
    bool inRun() const;
    void backKey();
    void pauseKey();
    void focusLost();

private:
    PauseMenu* pauseMenu() const;
};

}  // namespace grimpaw
