// The desktop keys: BackKey answers them. Escape closes the panel on top (as its close button
// does), Escape or P in a run opens the pause overlay (PauseMenu), and a window that loses focus
// during a run pauses it there too.
#pragma once
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class PauseMenu;

class BackKey : public gp::ComponentT<BackKey> {
public:
    static constexpr const char* kTypeName = "BackKey";
    static const gp::Surface<BackKey> kSurface;

    // The panels that Escape closes, from the lowest drawn to the topmost, each with the button
    // that closes it (`closers`, same order and length): Escape clicks the closer of the topmost
    // one shown. A panel can be its own closer (the completion picture closes on a tap).
    std::vector<gp::GameObject*> panels;
    std::vector<gp::GameObject*> closers;
    gp::GameObject* run = nullptr;    // the run panel: while it shows, a run is on
    gp::GameObject* pause = nullptr;  // the pause overlay, carrying PauseMenu

    void Awake() override;  // takes the engine's desktop keys for this scene load

    // True while a run is on (the run panel shows).
    bool inRun() const;
    void Back();
    void PauseKey();
    void FocusLost();

private:
    PauseMenu* pauseMenu() const;
};

}  // namespace grimpaw
