// Watching a replay inside the running game, and the ranking's control that starts it.
#pragma once
#include <string>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/surface.h"
#include "replay/replay_format.h"

namespace grimpaw {

// Plays a replay back inside the running game: the main scene is loaded afresh, the run is
// re-simulated at real speed (as fast as frames go headless) with the presses shown, and as it
// hands over to its results the main scene is loaded afresh again (nothing is filed or sent).
// Returns false (logged) when a playback is already on or the replay cannot be played.
bool watchReplay(gp::Engine& e, const Replay& r);
bool watchingReplay();

// The ranking's control on a mode's best: Watch plays the kept best run of `mode` back; on a row
// of the score board's list (`recordId` set), the run the board keeps for that record.
class ReplayWatch final : public gp::ComponentT<ReplayWatch> {
public:
    static constexpr const char* kTypeName = "ReplayWatch";
    static const gp::Surface<ReplayWatch> kSurface;
    int mode = 0;
    std::string recordId;
    void Watch();
    // The control's caption in language `sub` (English for one out of range).
    static const char* caption(int sub);
};

}  // namespace grimpaw
