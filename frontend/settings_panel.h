// The menu's settings: music and effects volumes, each with a mute, fullscreen on or off, the
// colour-blind cue on or off, and Quit; kept in the save store (gp::Settings).
#pragma once
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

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
    void ColourCue();     // the pieces' shape per kind on or off (those in play follow at once)
    void Quit();          // ends the game
    void TextChange();
    // Shows the settings as they stand (volumes, mutes, fullscreen).
    void Refresh();

    // The panel's texts in language `sub` (0..4): heading, music, effects, fullscreen, on, off,
    // quit, colour-blind cue.
    static std::vector<std::string> texts(int sub);

private:
    enum class Drag { None, Music, Effects };
    Drag drag_ = Drag::None;
    bool shownFullscreen_ = false;
    void dragTo(Drag which);
    bool fullscreenNow() const;
};

}  // namespace grimpaw
