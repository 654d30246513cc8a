// Watching a replay inside the running game, and the replay's badge and speed control on screen
// while it plays (the ranking's control that starts it: ranking/watch_control.h).
#pragma once
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"
#include "replay/replay_format.h"

namespace grimpaw {

// Where a playback goes back to when the player leaves it.
struct WatchReturn {
    // The ranking's tab (its button 1..5) to show again on the title; 0: the title alone.
    int rankingTab = 0;
    // Called instead of going back (the command line's playback ends the program there).
    // `failure` says why the playback stopped ("" when the player left, or its end came).
    std::function<void(gp::Engine&, const std::string& failure)> onLeave;
};

// Plays a replay back inside the running game: the main scene is loaded afresh and the run is
// re-simulated at real speed (as fast as frames go headless) with the presses shown, a "Replay"
// badge and a speed control (1x, 2x, 4x) on screen. Only the recorded input reaches the run:
// the player's Escape or P (or the window losing focus) pauses the playback under the pause
// overlay, whose Leave goes back; a press on the speed control changes the speed. As the run
// hands over, its results screen shows with nothing filed (no best, no board, no save changes),
// and its return goes back: to `back`, a fresh main scene with the ranking's tab shown again.
// Returns false (logged) when a playback is already on or the replay cannot be played.
bool watchReplay(gp::Engine& e, const Replay& r, WatchReturn back = {});
bool watchingReplay();
// Ends the playback being watched at the next frame and goes back (the results' return, the
// pause overlay's Leave).
void leaveReplay();

// The pause overlay a playback opens when the player pauses it: whether the scene has one, and
// opening it over the playback with Resume calling `onResume` and Leave `onLeave`. Set at
// start-up by frontend/ (pause_menu.cpp), which replay/ may not include; constinit, so no static
// initialiser runs before it and undoes the setting.
struct PlaybackPause {
    bool (*present)(gp::Engine& e) = nullptr;
    void (*open)(gp::Engine& e, std::function<void()> onResume, std::function<void()> onLeave) = nullptr;
};
constinit inline PlaybackPause playbackPause;

// The badge and the speed control shown while a replay is watched (on the object the watcher
// shows). Neither takes pointer events, so the replay's own presses reach the run as recorded;
// the watcher answers the player's press on the speed control itself.
class ReplayControls final : public gp::ComponentT<ReplayControls> {
public:
    static constexpr const char* kTypeName = "ReplayControls";
    static const gp::Surface<ReplayControls> kSurface;
    gp::Label* badge = nullptr;               // "Replay"
    gp::Label* speed = nullptr;               // "1x", "2x", "4x"
    gp::GameObject* speedButton = nullptr;    // the speed control's area
    // Writes the badge in the player's language and the speed shown.
    void showSpeed(int speed);
    // The badge's word in language `sub` (English for one out of range).
    static const char* badgeText(int language);
};

}  // namespace grimpaw
