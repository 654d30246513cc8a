// The recorder: every run is recorded as it is played, from its start to its hand-over to the
// results, and kept as the process's newest finished run (and written to --replays DIR).
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "replay/replay_format.h"

namespace grimpaw {

// Called by the run controller first thing as a run starts: reseeds the one generator (with a
// new seed drawn from it, or with the replay's while re-simulating) and starts the recording.
void replayRunStarting(int mode, int language);
// The seed the next recorded run plays instead of one drawn from the generator (the score
// board's ticket); that run takes it.
void setNextRunSeed(uint64_t seed);

// Who plays the run that starts next (or the one in progress, when called after its start): the
// player's name it is played under and the score board's seed ticket it is played on ("" for a
// run on a seed of its own). Without a call a run is recorded under the manager's playerName and
// no ticket. A name that is not UTF-8 or too long, or a ticket not of [A-Za-z0-9_-] or too
// long, is recorded as "".
void setRunIdentity(std::string name, std::string ticket);

// The process's replays: the recording of the run in progress and the newest finished one.
class Replays {
public:
    static Replays& get();
    std::string dir;  // --replays DIR: every finished run is written there too
    // The newest finished run's replay and its file bytes (the results file it with a best).
    const std::optional<Replay>& lastRun() const { return last_; }
    const std::string& lastRunBytes() const { return lastBytes_; }
    // While a replay is being played, runs are not recorded and the run takes its seed.
    void setPlaying(const Replay* r) { playing_ = r; }
    const Replay* playing() const { return playing_; }

    void runStarting(gp::Engine& e, int mode, int language);
    std::optional<uint64_t> nextSeed;  // setNextRunSeed
    void setRunIdentity(std::string name, std::string ticket);
    // The game's own autoplay player is playing (--autoplay, the screenshot tour): its runs are
    // recorded as such. Each player that plays says so as it starts and as it goes.
    void autoplayerStarted() { ++autoplayers_; }
    void autoplayerStopped() { autoplayers_ = std::max(0, autoplayers_ - 1); }

private:
    void onFrameInput(gp::Engine& e, float dt, const std::vector<gp::Input::Event>& events);
    void finish(gp::Engine& e);
    void stop(gp::Engine& e);
    bool recording_ = false;
    Replay current_;
    uint64_t runPanel_ = 0;  // serial of the run panel
    bool firstFrame_ = false;
    bool wasPaused_ = false;
    std::optional<Replay> last_;
    std::string lastBytes_;
    const Replay* playing_ = nullptr;
    int nextNumber_ = 0;  // the number of the next file in `dir`; 0 until the folder is read
    int autoplayers_ = 0;
    bool identityGiven_ = false;  // setRunIdentity was called for the next run
    std::string nextName_, nextTicket_;
};

}  // namespace grimpaw
