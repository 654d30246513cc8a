// The ranking's control that starts watching a replay (replay/replay_watch.h plays it).
#pragma once
#include <string>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

// The ranking's control on a mode's best: Watch plays the kept best run of `mode` back; on a row
// of the score board's list (`recordId` set), the run the board keeps for that record.
class ReplayWatch final : public gp::ComponentT<ReplayWatch> {
public:
    static constexpr const char* kTypeName = "ReplayWatch";
    static const gp::Surface<ReplayWatch> kSurface;
    int mode = 0;
    std::string recordId;
    void watch();
    // The control's caption in language `sub` (English for one out of range).
    static const char* caption(int language);
};

}  // namespace grimpaw
