// The re-simulation of a recorded run, frame by frame, checked against what it recorded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "replay/replay_format.h"

namespace grimpaw {

// Drives an engine through a replay: the frame source of a re-simulation or a playback.
// Before each frame it queues the frame's recorded events and gives its frame time.
class ReplayDriver {
public:
    enum class State { WarmingUp, Playing, Finished, Failed };
    // `realSpeed`: pace the frames to the wall clock (a playback to watch); `showTaps`: mark each
    // press where it happened.
    ReplayDriver(Replay r, bool realSpeed, bool showTaps);
    ~ReplayDriver();
    // The frame source (gp::Engine::frameSource).
    float nextFrame(gp::Engine& e);
    State state() const { return state_; }
    const std::string& error() const { return error_; }
    const Replay& replay() const { return replay_; }
    // Presses about to reach the game (the autoplay player's watch counts chains by them).
    std::function<void(gp::Engine&, gp::Vec2)> onPress;
    // Called as the run has started (before its first recorded frame).
    std::function<void(gp::Engine&)> onStarted;
    // Called once the recorded frames have run and the run was checked against them.
    std::function<void(gp::Engine&)> onFinished;

private:
    void start(gp::Engine& e);
    void check(gp::Engine& e);
    void fail(const std::string& msg);
    void markTap(gp::Engine& e, gp::Vec2 p);
    Replay replay_;
    bool realSpeed_, showTaps_;
    State state_ = State::WarmingUp;
    int warmFrames_ = 0;
    size_t next_ = 0;
    uint64_t runPanel_ = 0;
    std::vector<Replay::PauseChange> seenPauses_;
    bool wasPaused_ = false;
    void notePause(gp::Engine& e);
    bool pausesAsRecorded() const;
    double wallStart_ = -1, gameDone_ = 0;
    std::string error_;
};

}  // namespace grimpaw
