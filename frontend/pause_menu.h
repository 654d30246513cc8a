// The pause overlay: it says the game is paused, in the player's language, and offers Resume,
// "Back to title" (the run is abandoned, no score filed), the settings and Quit. The desktop keys
// open it in a run (frontend/desktop_keys.h); a replay being watched opens it too, with Leave in
// place of "Back to title" (openForReplay).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class PauseMenu : public gp::ComponentT<PauseMenu> {
public:
    static constexpr const char* kTypeName = "PauseMenu";
    static const gp::Surface<PauseMenu> kSurface;
    gp::Label* heading = nullptr;   // "Paused"
    gp::Label* resume = nullptr;    // caption of the Resume button
    gp::Label* back = nullptr;      // caption of the "Back to title" (or Leave) button
    gp::Label* note = nullptr;      // that going back leaves the run unscored
    gp::Label* settings = nullptr;  // caption of the Settings button
    gp::Label* quit = nullptr;      // caption of the Quit button
    gp::GameObject* settingsPanel = nullptr;  // the settings (SettingsPanel), opened over the pause

    // True while the pause is on: the overlay shows, or the settings opened from it do.
    bool isOpen() const { return gameObject->activeSelf() || settingsOpen_; }
    // Shows the overlay and pauses the game (gp::Engine::setPaused).
    void open();
    // Shows the overlay over a replay being watched: Resume calls `onResume`, Leave `onLeave`
    // (the watcher pauses and resumes the playback itself). A run's own overlay already shown
    // in the replay comes back as it was on Resume.
    void openForReplay(std::function<void()> onResume, std::function<void()> onLeave);
    bool forReplay() const { return replay_; }
    // Hides it; the run goes on where it stood.
    void resumePlay();
    // Abandons the run: the main scene is reloaded as the results' return does, so nothing of
    // the run is filed. Over a replay: leaves it.
    void backToTitle();
    // The settings over the pause: the overlay gives way to them and comes back when they close
    // (settingsClosed, bound to their close button); the game stays paused meanwhile.
    void openSettings();
    void settingsClosed();
    // Ends the game, as the settings' Quit does (a run on is abandoned, unscored).
    void quitGame();
    // Escape or P on the pause: closes the settings opened from it, else resumes.
    void backPressed();
    void writeTexts();

    // The overlay's texts in language `sub` (0..4): heading, resume, back, note, settings, quit.
    static std::vector<std::string> texts(int language);
    // Over a replay: heading, resume, leave, note.
    static std::vector<std::string> replayTexts(int language);

private:
    bool settingsOpen_ = false;
    bool replay_ = false;
    bool runPauseUnder_ = false;  // the replayed run's own pause showed when the watcher paused
    std::function<void()> onResume_, onLeave_;
};

}  // namespace grimpaw
