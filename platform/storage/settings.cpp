// The player's desktop settings in the save store, and where a remembered window may open.
#include "platform/storage/settings.h"

#include <algorithm>

#include "platform/core/audio.h"
#include "platform/core/engine.h"
#include "platform/storage/store.h"
#include "platform/core/window.h"

namespace gp {

namespace {

// An absent key reads as full volume, with no log line. A stored 130 becomes 100 and -5 becomes 0;
// the store itself keeps the old number until the next save.
int volumeFrom(const Store& s, const char* key, Log& log) {
    int v = s.GetInt(key, Settings::kMaxVolume);
    if (v >= 0 && v <= Settings::kMaxVolume) return v;
    int kept = std::clamp(v, 0, Settings::kMaxVolume);
    log.info(std::string("settings: ") + key + " " + std::to_string(v) + " is outside 0.." +
             std::to_string(Settings::kMaxVolume) + ", taken as " + std::to_string(kept));
    return kept;
}

}  // namespace

void Settings::load(const Store& s, Log& log) {
    musicVolume = volumeFrom(s, kMusicVolume, log);
    effectsVolume = volumeFrom(s, kEffectsVolume, log);
    musicMuted = s.GetInt(kMusicMute, 0) != 0;
    effectsMuted = s.GetInt(kEffectsMute, 0) != 0;
    fullscreen = s.GetInt(kFullscreen, 0) != 0;
    colourCue = s.GetInt(kColourCue, 0) != 0;
    vibration = s.GetInt(kVibration, 1) != 0;
    // Cleared first, so that loading into a used object cannot leave an earlier window behind when
    // the keys are missing or the size is refused.
    window.reset();
    // All four keys or none: a partial set would mix remembered numbers with GetInt's fallback.
    if (s.HasKey(kWindowX) && s.HasKey(kWindowY) && s.HasKey(kWindowW) && s.HasKey(kWindowH)) {
        ScreenRect r{s.GetInt(kWindowX), s.GetInt(kWindowY), s.GetInt(kWindowW), s.GetInt(kWindowH)};
        if (r.w >= 1 && r.h >= 1 && r.w <= kMaxWindowSide && r.h <= kMaxWindowSide)
            window = r;
        else
            log.info("settings: the remembered window size " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                     " is not possible; the window opens at its usual size");
    }
}

bool Settings::save(Store& s) const {
    s.SetInt(kMusicVolume, musicVolume);
    s.SetInt(kEffectsVolume, effectsVolume);
    s.SetInt(kMusicMute, musicMuted ? 1 : 0);
    s.SetInt(kEffectsMute, effectsMuted ? 1 : 0);
    s.SetInt(kFullscreen, fullscreen ? 1 : 0);
    s.SetInt(kColourCue, colourCue ? 1 : 0);
    s.SetInt(kVibration, vibration ? 1 : 0);
    // With no window known, the four keys stay as the store has them; nothing here erases an older
    // place.
    if (window) {
        s.SetInt(kWindowX, window->x);
        s.SetInt(kWindowY, window->y);
        s.SetInt(kWindowW, window->w);
        s.SetInt(kWindowH, window->h);
    }
    // The calls above change only the store's memory; this commits them together. After a failure
    // they stay pending there, and a later Flush tries them again.
    return s.Flush();
}

void applySoundSettings(Engine& e) {
    if (e.audio && e.settings) e.audio->setMasterVolumes(e.settings->musicGain(), e.settings->effectsGain());
}

void setFullscreen(Engine& e, bool on) {
    if (!e.settings) return;
    e.settings->fullscreen = on;
    // The window first, so that the windowed place it leaves is saved with the setting.
    if (e.window) e.window->applyFullscreen(on);
    if (e.store) e.settings->save(*e.store);
}

ScreenRect placeOnScreen(ScreenRect r, const std::vector<ScreenRect>& displays) {
    if (displays.empty()) return r;
    // The display it lies on the most; none: the primary, and centred there.
    const ScreenRect* on = nullptr;
    // Starting at 0 with a strict comparison means a tie goes to the earlier display, so the
    // primary wins when it is one of the two.
    long long most = 0;
    for (const ScreenRect& d : displays) {
        long long w = std::min(r.x + r.w, d.x + d.w) - std::max(r.x, d.x);
        long long h = std::min(r.y + r.h, d.y + d.h) - std::max(r.y, d.y);
        // Both sides are tested before multiplying: a display diagonally away could give -100 and
        // -50, whose product 5000 would pass for an overlap.
        if (w > 0 && h > 0 && w * h > most) most = w * h, on = &d;
    }
    const ScreenRect& p = on ? *on : displays.front();
    ScreenRect out = r;
    if (out.w > p.w || out.h > p.h) {
        // Shrunk as a whole, so the portrait shape stays.
        double k = std::min((double)p.w / out.w, (double)p.h / out.h);
        // A 600x1200 window on a 1920x900 display gets k = min(3.2, 0.75) and becomes 450x900. The
        // floor of 1 stops a very thin window from being cut to nothing.
        out.w = std::max(1, (int)(out.w * k));
        out.h = std::max(1, (int)(out.h * k));
    }
    if (!on) {
        out.x = p.x + (p.w - out.w) / 2;
        out.y = p.y + (p.h - out.h) / 2;
        return out;
    }
    // Partly off: moved in just far enough to be whole.
    out.x = std::clamp(out.x, p.x, p.x + p.w - out.w);
    // std::clamp needs its low bound no higher than its high one, which the shrinking above
    // provides. With p.y 0, p.h 900 and a height of 600, a y of 500 becomes 300.
    out.y = std::clamp(out.y, p.y, p.y + p.h - out.h);
    return out;
}

}  // namespace gp
