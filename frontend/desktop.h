// What a desktop player expects around the screens:
//  - BackKey answers the desktop keys: Escape closes the panel on top (as its close button does),
//    Escape or P in a run opens the pause overlay, and a window that loses focus during a run
//    pauses it there too;
//  - PauseMenu is the pause overlay: it says the game is paused, in the player's language, and
//    offers Resume and "Back to title" (the run is abandoned, no score filed);
//  - SettingsPanel is the menu's settings: music and effects volumes, each with a mute, fullscreen
//    on or off, and Quit; kept in the save store (gp::Settings).
#pragma once
#include <string>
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

class SettingsPanel : public gp::ComponentT<SettingsPanel> {
public:
    static constexpr const char* kTypeName = "SettingsPanel";
    static const gp::Surface<SettingsPanel> kSurface;
    gp::Label* heading = nullptr;
    gp::Label* musicCaption = nullptr;
    gp::Label* effectsCaption = nullptr;
    gp::Label* fullscreenCaption = nullptr;
    gp::Label* fullscreenValue = nullptr;  // on the fullscreen button: on or off
    gp::Label* quit = nullptr;             // caption of the Quit button
    // Each volume: the track (its rectangle is the slider's range and touch area), the fill
    // (scaled in x from its left edge), the knob, the percentage and the mute button's picture.
    gp::GameObject* musicTrack = nullptr;
    gp::GameObject* musicFill = nullptr;
    gp::GameObject* musicKnob = nullptr;
    gp::Label* musicValue = nullptr;
    gp::Image* musicMute = nullptr;
    gp::GameObject* effectsTrack = nullptr;
    gp::GameObject* effectsFill = nullptr;
    gp::GameObject* effectsKnob = nullptr;
    gp::Label* effectsValue = nullptr;
    gp::Image* effectsMute = nullptr;
    gp::SpriteRef soundOn, soundOff;  // the mute buttons' pictures

    void Update() override;  // follows a drag on a slider; saves when it ends

    void Open();   // the menu's settings button
    void Close();  // its close button
    void MusicPress();    // a press on the music slider: the volume goes where it was pressed
    void EffectsPress();
    void MusicMute();     // mute on or off
    void EffectsMute();
    void Fullscreen();    // fullscreen on or off
    void Quit();          // ends the game
    void TextChange();
    // Shows the settings as they stand (volumes, mutes, fullscreen).
    void Refresh();

    // The panel's texts in language `sub` (0..4): heading, music, effects, fullscreen, on, off,
    // quit.
    static std::vector<std::string> texts(int sub);

private:
    enum class Drag { None, Music, Effects };
    Drag drag_ = Drag::None;
    bool shownFullscreen_ = false;
    void dragTo(Drag which);
    bool fullscreenNow() const;
};

}  // namespace grimpaw
