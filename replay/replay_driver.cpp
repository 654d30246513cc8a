#include "replay/replay_driver.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/physics/physics.h"
#include "platform/core/scene.h"
#include "platform/core/ui.h"
#include "replay/recorder.h"
#include "state/game_manager.h"

namespace grimpaw {

using Event = gp::Input::Event;

namespace {
constexpr float kAfterRunStep = 1.f / 60.f;  // frames after the recorded ones (the results)
constexpr int kWarmUpFrames = 5;             // frames of the fresh main scene before the run starts
constexpr float kTapMarkSeconds = 0.35f;     // how long a playback shows a press
}  // namespace

ReplayDriver::ReplayDriver(Replay r, bool realSpeed, bool showTaps)
    : replay_(std::move(r)), realSpeed_(realSpeed), showTaps_(showTaps) {
    Replays::get().setPlaying(&replay_);
}

ReplayDriver::~ReplayDriver() {
    if (Replays::get().playing() == &replay_) Replays::get().setPlaying(nullptr);
}

void ReplayDriver::fail(const std::string& msg) {
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    error_ = msg;
}

// The run starts as the recorded one did: on a fresh main scene, with the clock, the physics'
// carried-over time and the panels on show as they were, the rest of its first frame run from
// where the recorded run started in it.
void ReplayDriver::start(gp::Engine& e) {
    GameManager* gm = GameManager::instance();
    gp::Scene* sc = e.activeScene();
    if (!gm || !gm->runPanel || !sc) return fail("the main scene has no run panel");
    gm->mode = replay_.mode;
    gm->language = replay_.language;
    gm->score = 0;
    runPanel_ = gm->runPanel->serial();
    e.input->discardQueued();
    e.clock.time = replay_.startTime;
    e.clock.dt = replay_.startDt;
    e.physics->setCarriedTime(replay_.carriedTime);
    gm->runPanel->SetActive(true);  // the run starts: replayRunStarting takes the seed
    if (gp::GameObject* hud = gm->runPanel->find("Hud")) hud->SetActive(true);
    auto phase = (gp::Engine::FramePhase)replay_.startPhase;
    if (phase != gp::Engine::FramePhase::Between)
        e.finishFrameFrom((gp::Engine::FramePhase)((int)phase + 1));
    for (auto& root : sc->roots) {
        if (root.get() == gm->runPanel) continue;
        bool shown = std::find(replay_.shownPanels.begin(), replay_.shownPanels.end(), root->name) != replay_.shownPanels.end();
        if (root->activeSelf() != shown) root->SetActive(shown);
    }
    wasPaused_ = e.paused();
    state_ = State::Playing;
    if (onStarted) onStarted(e);
}

// As the recorder notes them: the pause as the frame before left it.
void ReplayDriver::notePause(gp::Engine& e) {
    if (e.paused() != wasPaused_ && next_ > 0) seenPauses_.push_back({(uint32_t)(next_ - 1), e.paused()});
    wasPaused_ = e.paused();
}

// The pauses so far are those the replay has up to the frame just run: a replay whose frames
// claim a pause the run does not take (or the other way round) stops there, not at its end.
bool ReplayDriver::pausesAsRecorded() const {
    size_t k = seenPauses_.size();
    if (k > replay_.pauses.size()) return false;
    if (k > 0 && (seenPauses_[k - 1].frame != replay_.pauses[k - 1].frame || seenPauses_[k - 1].on != replay_.pauses[k - 1].on))
        return false;
    // The next change the replay has is still to come (one noted at frame next_ - 1 is seen by now).
    return k == replay_.pauses.size() || replay_.pauses[k].frame >= next_;
}

void ReplayDriver::markTap(gp::Engine& e, gp::Vec2 p) {
    gp::GameObject* o = e.CreateObject("ReplayTap");
    o->t.pos = {p.x, p.y, 0};
    o->t.size = {56, 56};
    auto* img = o->add<gp::Image>();
    img->sprite = gp::SpriteRef{"score_piece"};
    img->color = gp::Color::rgba8(255, 255, 255, 170);
    e.Destroy(o, kTapMarkSeconds);
}

// After the last recorded frame the run must have handed over to its results in exactly that
// frame, with the pauses as recorded: anything else means the replay was changed, or the build
// steps differently.
void ReplayDriver::check(gp::Engine& e) {
    notePause(e);
    gp::GameObject* run = e.liveObject(runPanel_);
    GameManager* gm = GameManager::instance();
    bool ended = run && !run->activeSelf();
    bool samePauses = seenPauses_.size() == replay_.pauses.size();
    for (size_t i = 0; samePauses && i < seenPauses_.size(); ++i)
        samePauses = seenPauses_[i].frame == replay_.pauses[i].frame && seenPauses_[i].on == replay_.pauses[i].on;
    if (!ended || !gm) return fail("the run does not end where the replay ends: the replay was changed");
    if (!samePauses) return fail("the run pauses differently from the replay: the replay was changed");
    if (runStateDigest(run) != replay_.endState)
        return fail("the run ends differently from the replay (its pieces stand elsewhere): the replay was changed");
    if (gm->score != replay_.score || gm->mode != replay_.mode)
        return fail("the run re-simulates to mode " + std::to_string(gm->mode) + ", score " + std::to_string(gm->score) +
                    ", and the replay says mode " + std::to_string(replay_.mode) + ", score " + std::to_string(replay_.score) +
                    ": the replay was changed");
    if (gm->playTime != replay_.playTime)
        return fail("the run re-simulates to " + std::to_string(gm->playTime) + " seconds of play, and the replay says " +
                    std::to_string(replay_.playTime) + ": the replay was changed");
    state_ = State::Finished;
    if (onFinished) onFinished(e);
}

float ReplayDriver::nextFrame(gp::Engine& e) {
    if (realSpeed_) {
        // Paced to the wall clock: a frame is due once the game time before it has passed.
        using clock = std::chrono::steady_clock;
        double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
        if (wallStart_ < 0) wallStart_ = now;
        double wait = wallStart_ + gameDone_ - now;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.25)));
        else if (wait < -0.25) wallStart_ = now - gameDone_;  // fell behind (a stall): carry on from here
    }
    e.input->discardQueued();  // only the recorded input reaches the game
    switch (state_) {
        case State::WarmingUp:
            if (++warmFrames_ <= kWarmUpFrames) {
                gameDone_ += kAfterRunStep;
                return kAfterRunStep;
            }
            start(e);
            if (state_ != State::Playing) return kAfterRunStep;
            [[fallthrough]];
        case State::Playing: {
            if (next_ >= replay_.frames.size()) {
                check(e);
                return kAfterRunStep;
            }
            if (gp::GameObject* run = e.liveObject(runPanel_); !run || !run->activeSelf()) {
                fail("the run ends before the replay does: the replay was changed");
                return kAfterRunStep;
            }
            notePause(e);
            if (!pausesAsRecorded()) {
                fail("the run pauses differently from the replay: the replay was changed");
                return kAfterRunStep;
            }
            const Replay::Frame& f = replay_.frames[next_++];
            for (const Event& ev : f.events) {
                if (ev.kind == Event::Down) {
                    if (onPress) onPress(e, ev.p);
                    if (showTaps_) markTap(e, ev.p);
                }
                e.input->inject(ev);
            }
            // A paused frame takes no time; while watching it still shows for a moment.
            gameDone_ += f.dt > 0 ? f.dt : kAfterRunStep;
            return f.dt;
        }
        case State::Finished:
        case State::Failed:
            gameDone_ += kAfterRunStep;
            return kAfterRunStep;
    }
    return kAfterRunStep;
}

}  // namespace grimpaw
