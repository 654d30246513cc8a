// The menu's settings: music and effects volumes, each with a mute, fullscreen on or off, the
// colour-blind cue on or off, and Quit; kept in the save store (gp::Settings).
#pragma once
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class SettingsPanel : public gp::ComponentT<SettingsPanel> {
public:
    static constexpr const char* kTypeName = "SettingsPanel";
    static const gp::Surface<SettingsPanel> kSurface;
    gp::Label* heading = nullptr;
    gp::Label* musicCaption = nullptr;
    gp::Label* effectsCaption = nullptr;
    gp::Label* fullscreenCaption = nullptr;
    gp::Label* fullscreenValue = nullptr;  // on the fullscreen button: on or off
    gp::Label* colourCueCaption = nullptr;
    gp::Label* colourCueValue = nullptr;   // on the colour-blind cue's button: on or off
    // The vibration on a chain on or off: shown where the device can buzz (a phone's browser).
    gp::GameObject* vibrationRow = nullptr;
    gp::Label* vibrationCaption = nullptr;
    gp::Label* vibrationValue = nullptr;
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

    void open();   // the menu's settings button
    void close();  // its close button
    void pressMusicSlider();    // a press on the music slider: the volume goes where it was pressed
    void pressEffectsSlider();
    void toggleMusicMute();     // mute on or off
    void toggleEffectsMute();
    void toggleFullscreen();    // fullscreen on or off
    void toggleColourCue();     // the pieces' shape per kind on or off (those in play follow at once)
    void toggleVibration();     // the buzz on a chain on or off
    void quitGame();          // ends the game
    void writeTexts();
    // Shows the settings as they stand (volumes, mutes, fullscreen).
    void refresh();

    // The panel's texts in language `sub` (0..4): heading, music, effects, fullscreen, on, off,
    // quit, colour-blind cue, vibration.
    static std::vector<std::string> texts(int language);

private:
    enum class Drag { None, Music, Effects };
    Drag drag_ = Drag::None;
    bool shownFullscreen_ = false;
    void dragTo(Drag which);
    bool fullscreenNow() const;
};

}  // namespace grimpaw
