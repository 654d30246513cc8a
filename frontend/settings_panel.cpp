/*
 * Edits the engine's settings and mirrors them in the widgets. A control changes the settings or
 * the window, then calls refresh(), which redraws both sliders from the stored values and ends in
 * writeTexts() for the captions and switch words. A press on a slider starts a drag that Update()
 * carries on each frame through dragTo(); the volume is applied at once but saved when the pointer
 * is released. The switches for mute, colour cue and vibration save straight away. texts() also
 * serves the pause overlay, which takes two captions from it by position.
 */
#include "frontend/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "frontend/panel_common.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/window.h"
#include "run/piece.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

using gp::E;

const gp::Surface<SettingsPanel> SettingsPanel::kSurface{
    gp::required("heading", &SettingsPanel::heading),
    gp::required("musicCaption", &SettingsPanel::musicCaption),
    gp::required("effectsCaption", &SettingsPanel::effectsCaption),
    gp::required("fullscreenCaption", &SettingsPanel::fullscreenCaption),
    gp::required("fullscreenValue", &SettingsPanel::fullscreenValue),
    gp::required("colourCueCaption", &SettingsPanel::colourCueCaption),
    gp::required("colourCueValue", &SettingsPanel::colourCueValue),
    gp::required("vibrationRow", &SettingsPanel::vibrationRow),
    gp::required("vibrationCaption", &SettingsPanel::vibrationCaption),
    gp::required("vibrationValue", &SettingsPanel::vibrationValue),
    gp::required("quit", &SettingsPanel::quit),
    gp::required("musicTrack", &SettingsPanel::musicTrack),
    gp::required("musicFill", &SettingsPanel::musicFill),
    gp::required("musicKnob", &SettingsPanel::musicKnob),
    gp::required("musicValue", &SettingsPanel::musicValue),
    gp::required("musicMute", &SettingsPanel::musicMute),
    gp::required("effectsTrack", &SettingsPanel::effectsTrack),
    gp::required("effectsFill", &SettingsPanel::effectsFill),
    gp::required("effectsKnob", &SettingsPanel::effectsKnob),
    gp::required("effectsValue", &SettingsPanel::effectsValue),
    gp::required("effectsMute", &SettingsPanel::effectsMute),
    gp::required("soundOn", &SettingsPanel::soundOn),
    gp::required("soundOff", &SettingsPanel::soundOff),
    gp::method("Open", &SettingsPanel::open),
    gp::method("Close", &SettingsPanel::close),
    gp::method("MusicPress", &SettingsPanel::pressMusicSlider),
    gp::method("EffectsPress", &SettingsPanel::pressEffectsSlider),
    gp::method("MusicMute", &SettingsPanel::toggleMusicMute),
    gp::method("EffectsMute", &SettingsPanel::toggleEffectsMute),
    gp::method("Fullscreen", &SettingsPanel::toggleFullscreen),
    gp::method("ColourCue", &SettingsPanel::toggleColourCue),
    gp::method("Vibration", &SettingsPanel::toggleVibration),
    gp::method("Quit", &SettingsPanel::quitGame),
};

// Entries are found by position: writeTexts() reads these indices, and PauseMenu::texts() takes 0
// (the heading) and 6 (quit), so a new entry belongs at the end. A language outside 0 to 4 gives
// an empty list, which must not be indexed.
std::vector<std::string> SettingsPanel::texts(int language) {
    switch (language) {
        case 0: return {"設定", "音楽", "効果音", "フルスクリーン", "オン", "オフ", "ゲームを終了", "色覚サポート（種類ごとの形）", "連鎖で振動"};
        case 1: return {"Settings", "Music", "Sound effects", "Fullscreen", "On", "Off", "Quit game",
                "Colour-blind shapes", "Vibrate on a chain"};
        case 2: return {"遊戲設定", "音樂", "音效", "全螢幕", "開", "關", "結束遊戲", "色覺輔助（各種類的形狀）", "連鎖時震動"};
        case 3: return {"游戏设置", "音乐", "音效", "全屏", "开", "关", "退出游戏", "色觉辅助（各种类的形状）", "连锁时振动"};
        case 4: return {"설정", "음악", "효과음", "전체 화면", "켜짐", "꺼짐", "게임 종료", "색각 보조 (종류별 모양)", "연쇄 때 진동"};
        default: return {};
    }
}

void SettingsPanel::writeTexts() {
    auto lang = panelLanguage();
    if (!lang) return;
    auto s = texts(lang->language);
    const gp::FontRef& f = lang->font;
    putText(heading, s[0], f);
    putText(musicCaption, s[1], f);
    putText(effectsCaption, s[2], f);
    putText(fullscreenCaption, s[3], f);
    putText(quit, s[6], f);
    putText(colourCueCaption, s[7], f);
    // Index 4 is the word for on and 5 the word for off, shared by all three switches.
    putText(colourCueValue, E().settings->colourCue ? s[4] : s[5], f);
    putText(vibrationCaption, s[8], f);
    putText(vibrationValue, E().settings->vibration ? s[4] : s[5], f);
    // Only a phone's browser buzzes; elsewhere the switch would do nothing.
#ifdef __EMSCRIPTEN__
    if (vibrationRow) vibrationRow->SetActive(true);
#else
    // Canvas units from one row of the panel (a caption over its switch) to the next, as the
    // scene lays them out (assets/scenes/game/settings.json).
    constexpr float kRowPitch = 140;
    // writeTexts() runs on every refresh, so the activeSelf() test makes the hiding and the shift
    // happen together, once; without it Quit would climb another 140 units each time.
    if (vibrationRow && vibrationRow->activeSelf()) {
        vibrationRow->SetActive(false);
        // Quit moves up into the row's place, so no gap is left above it.
        if (quit && quit->gameObject->parent()) quit->gameObject->parent()->t.pos.y += kRowPitch;
    }
#endif
    // Remembered so that Update() can tell when the mode has changed since the caption was
    // written.
    shownFullscreen_ = fullscreenNow();
    putText(fullscreenValue, shownFullscreen_ ? s[4] : s[5], f);
}

bool SettingsPanel::fullscreenNow() const {
    // The window's actual state wins over the stored flag, since keys can switch it without this
    // panel; the flag serves when there is no window.
    return E().window ? E().window->isFullscreen() : E().settings->fullscreen;
}

void SettingsPanel::refresh() {
    const gp::Settings& st = *E().settings;
    auto show = [&](int volume, bool muted, gp::GameObject* track, gp::GameObject* fill, gp::GameObject* knob,
                    gp::Label* value, gp::Image* mute) {
        float v = (float)volume / gp::Settings::kMaxVolume;
        if (fill) fill->t.scale.x = v;
        // The knob is placed from the track's centre: on a track 400 wide, v = 0.75 gives 400 *
        // 0.25 = 100 to the right, and v = 0 gives -200, the left end.
        if (knob && track) knob->t.pos.x = track->t.size.x * (v - 0.5f);
        if (value) value->SetText(std::to_string(volume) + "%");
        if (mute) mute->sprite = muted ? soundOff : soundOn;
        // A muted slider is shown faded; it still moves, so the volume is ready for unmuting.
        if (track) track->alpha = muted ? 0.45f : 1.f;
    };
    show(st.musicVolume, st.musicMuted, musicTrack, musicFill, musicKnob, musicValue, musicMute);
    show(st.effectsVolume, st.effectsMuted, effectsTrack, effectsFill, effectsKnob, effectsValue, effectsMute);
    writeTexts();
}

void SettingsPanel::open() {
    if (auto* gm = GameManager::instance()) gm->playStartSound();
    gameObject->SetActive(true);
    refresh();
}

void SettingsPanel::close() {
    buttonSound();
    // Ends a drag in progress, so Update() does not take it up again when the panel is next
    // opened.
    drag_ = Drag::None;
    gameObject->SetActive(false);
}

void SettingsPanel::dragTo(Drag which) {
    gp::GameObject* track = which == Drag::Music ? musicTrack : effectsTrack;
    if (!track) return;
    // The pointer's place along the track, in its own units (its pivot at the centre).
    gp::Affine m = track->worldMatrix();
    // The inverse matrix undoes the track's placement and scale, so the result can be measured
    // against size.x.
    gp::Vec2 local = m.inverse().apply(E().input->position());
    // Reverses the knob formula in refresh(): 100 on a 400-wide track gives 100 / 400 + 0.5 =
    // 0.75. The clamp holds a pointer dragged past either end at 0 or 1, and the minimum width of
    // 1 avoids a division by zero.
    float w = std::max(1.f, track->t.size.x);
    float v = std::clamp(local.x / w + 0.5f, 0.f, 1.f);
    int percent = (int)std::lround(v * gp::Settings::kMaxVolume);
    gp::Settings& st = *E().settings;
    (which == Drag::Music ? st.musicVolume : st.effectsVolume) = percent;
    // Applied on every step, so the volume follows the drag; nothing is written to the store here.
    gp::applySoundSettings(E());
    refresh();
}

void SettingsPanel::pressMusicSlider() {
    drag_ = Drag::Music;
    dragTo(drag_);
}

void SettingsPanel::pressEffectsSlider() {
    drag_ = Drag::Effects;
    dragTo(drag_);
}

void SettingsPanel::Update() {
    if (fullscreenNow() != shownFullscreen_) writeTexts();  // F11 or Alt+Enter while open
    if (drag_ == Drag::None) return;
    // Only the pointer's pressed state matters, not where it is, so a drag goes on after the
    // pointer leaves the track.
    if (E().input->pressed()) {
        dragTo(drag_);
        return;
    }
    // Released: the volume is kept.
    dragTo(drag_);
    drag_ = Drag::None;
    E().settings->save(*E().store);
}

void SettingsPanel::toggleMusicMute() {
    buttonSound();
    E().settings->musicMuted = !E().settings->musicMuted;
    gp::applySoundSettings(E());
    E().settings->save(*E().store);
    refresh();
}

void SettingsPanel::toggleEffectsMute() {
    E().settings->effectsMuted = !E().settings->effectsMuted;
    gp::applySoundSettings(E());
    buttonSound();  // heard at the new setting
    E().settings->save(*E().store);
    refresh();
}

void SettingsPanel::toggleFullscreen() {
    buttonSound();
    // Reverses the mode the window is really in, which may differ from the stored flag.
    gp::setFullscreen(E(), !fullscreenNow());
    refresh();
}

void SettingsPanel::toggleColourCue() {
    buttonSound();
    E().settings->colourCue = !E().settings->colourCue;
    E().settings->save(*E().store);
    // Pieces already in play follow at once (a copy of the engine's list: showing changes nothing
    // in it, but the list is the engine's own).
    for (int kind = 0; kind < 5; ++kind) {
        // The tags run from Obake_0 to Obake_4, one per kind; a tagged object without a GhostCat
        // is passed over.
        std::vector<gp::GameObject*> pieces = E().FindGameObjectsWithTag("Obake_" + std::to_string(kind));
        for (gp::GameObject* o : pieces)
            if (auto* g = o->get<GhostCat>()) g->showCue();
    }
    refresh();
}

void SettingsPanel::toggleVibration() {
    buttonSound();
    E().settings->vibration = !E().settings->vibration;
    E().settings->save(*E().store);
    refresh();
}

void SettingsPanel::quitGame() {
    buttonSound();
    E().requestQuit();
}

}  // namespace grimpaw
