// The player's desktop settings: the music and effects volumes with their mutes, fullscreen, the
// colour-blind cue, and where the window was. Kept in the save store under the keys below
// (integers), read once at start and written, then flushed, at each change.
#pragma once
#include <optional>
#include <vector>

namespace gp {

class Engine;
class Store;
class Log;

// A rectangle on the desktop, in window points.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct Settings {
    static constexpr const char* kMusicVolume = "MUSICVOLUME";      // percent, 0..kMaxVolume
    static constexpr const char* kEffectsVolume = "EFFECTSVOLUME";  // percent, 0..kMaxVolume
    static constexpr const char* kMusicMute = "MUSICMUTE";          // 1 = muted
    static constexpr const char* kEffectsMute = "EFFECTSMUTE";      // 1 = muted
    static constexpr const char* kFullscreen = "FULLSCREEN";        // 1 = fullscreen
    static constexpr const char* kColourCue = "COLOURCUE";          // 1 = each kind shows its shape
    static constexpr const char* kVibration = "VIBRATION";          // 0 = no buzz on a chain (phones)
    // The windowed window's place and size, in points; absent until the window first moved,
    // changed size or closed.
    static constexpr const char* kWindowX = "WINDOWX";
    static constexpr const char* kWindowY = "WINDOWY";
    static constexpr const char* kWindowW = "WINDOWW";
    static constexpr const char* kWindowH = "WINDOWH";

    static constexpr int kMaxVolume = 100;
    // The smallest window the game opens, in points (portrait, like the canvas).
    static constexpr int kMinWindowW = 150, kMinWindowH = 267;
    // The largest remembered size taken as it is, in points; a larger value is a damaged save.
    static constexpr int kMaxWindowSide = 16384;

    int musicVolume = kMaxVolume;
    int effectsVolume = kMaxVolume;
    bool musicMuted = false;
    bool effectsMuted = false;
    bool fullscreen = false;
    bool colourCue = false;  // the pieces carry a shape per kind, for players who cannot tell the colours apart
    bool vibration = true;   // a short buzz on a chain, where the device has one (a phone's browser)
    std::optional<ScreenRect> window;  // the windowed window's last place, if known

    // Reads every key; a volume outside 0..kMaxVolume is brought into it, and a remembered window
    // of an impossible size is forgotten, each with a log line.
    void load(const Store& s, Log& log);
    // Writes every setting and flushes the store. False when the store could not commit.
    bool save(Store& s) const;

    // The master volumes the audio backend plays at, 0..1 (0 when muted).
    float musicGain() const { return musicMuted ? 0.f : (float)musicVolume / kMaxVolume; }
    float effectsGain() const { return effectsMuted ? 0.f : (float)effectsVolume / kMaxVolume; }
};

// Hands the settings' master volumes to the engine's audio backend.
void applySoundSettings(Engine& e);
// Sets fullscreen on or off: saved, and applied to the window when there is one.
void setFullscreen(Engine& e, bool on);

// Where a window remembered at `r` (its frame, title bar included) opens, given the usable bounds
// of the displays (the primary display first). A window wholly on one display stays where it
// is; one partly off is shrunk to fit if need be and moved onto the display it lies on the most,
// just far enough to be whole; one off every screen keeps its size (shrunk to fit) and is
// centred on the primary display. With no display known the rectangle is returned as it is.
ScreenRect placeOnScreen(ScreenRect r, const std::vector<ScreenRect>& displays);

}  // namespace gp
