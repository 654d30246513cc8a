#include "replay/recorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/app.h"
#include "platform/core/build_id.h"
#include "platform/physics/physics.h"
#include "platform/core/scene.h"
#include "state/game_manager.h"

namespace grimpaw {

namespace fs = std::filesystem;
using Event = gp::Input::Event;

Replays& Replays::get() {
    static Replays r;
    return r;
}

void replayRunStarting(int mode, int language) { Replays::get().runStarting(gp::E(), mode, language); }
void setNextRunSeed(uint64_t seed) { Replays::get().nextSeed = seed; }
void setRunIdentity(std::string name, std::string ticket) { Replays::get().setRunIdentity(std::move(name), std::move(ticket)); }

void Replays::setRunIdentity(std::string name, std::string ticket) {
    if (!validReplayName(name)) name.clear();
    if (!validReplayTicket(ticket)) ticket.clear();
    if (recording_) {
        current_.name = std::move(name);
        current_.ticket = std::move(ticket);
        return;
    }
    identityGiven_ = true;
    nextName_ = std::move(name);
    nextTicket_ = std::move(ticket);
}

void Replays::runStarting(gp::Engine& e, int mode, int language) {
    if (playing_) {
        // Re-simulating: the run takes the recorded seed (the driver set the clock and physics).
        e.random.reseed(playing_->seed);
        return;
    }
    stop(e);
    current_ = Replay{};
    current_.gameVersion = gp::kVersion;
    current_.sources = gp::sourcesIdentity();
    current_.mode = mode;
    current_.language = language;
    current_.seed = nextSeed ? *nextSeed : e.random.gen()();
    nextSeed.reset();
    e.random.reseed(current_.seed);
    current_.startTime = e.clock.time;
    current_.carriedTime = e.physics->carriedTime();
    current_.startPhase = (int)e.phase();
    current_.startDt = e.clock.dt;
    current_.autoplay = autoplayers_ > 0;
    GameManager* gm = GameManager::instance();
    if (identityGiven_) {
        current_.name = std::move(nextName_);
        current_.ticket = std::move(nextTicket_);
        identityGiven_ = false;
    } else if (gm && validReplayName(gm->playerName)) {
        current_.name = gm->playerName;
    }
    runPanel_ = gm && gm->runPanel ? gm->runPanel->serial() : 0;
    recording_ = true;
    firstFrame_ = true;
    wasPaused_ = e.paused();
    e.input->onFrameInput = [this, &e](float dt, const std::vector<Event>& evs) { onFrameInput(e, dt, evs); };
}

void Replays::stop(gp::Engine& e) {
    if (!recording_) return;
    recording_ = false;
    e.input->onFrameInput = nullptr;
}

void Replays::onFrameInput(gp::Engine& e, float dt, const std::vector<Event>& events) {
    if (!recording_) return;
    // The pause as the frame before this one left it (a change comes from that frame's input).
    if (e.paused() != wasPaused_ && !current_.frames.empty())
        current_.pauses.push_back({(uint32_t)(current_.frames.size() - 1), e.paused()});
    wasPaused_ = e.paused();
    gp::GameObject* run = e.liveObject(runPanel_);
    if (!run) {
        // The scene was replaced before the run had its results (back to the title): no replay.
        stop(e);
        return;
    }
    if (!run->activeSelf()) {
        // The run handed over to its results in the frame before this one.
        finish(e);
        return;
    }
    if (firstFrame_) {
        firstFrame_ = false;
        if (gp::Scene* sc = e.activeScene())
            for (auto& r : sc->roots)
                if (r->activeSelf()) current_.shownPanels.push_back(r->name);
    }
    if (current_.frames.size() >= RunBounds::maxFramesOfAnyRun()) {
        e.log.error("replay: the run is longer than a replay can hold; it is not recorded");
        stop(e);
        return;
    }
    Replay::Frame f;
    f.dt = dt;
    f.events.assign(events.begin(), events.begin() + (long)std::min<size_t>(events.size(), Replay::kMaxEventsPerFrame));
    current_.frames.push_back(std::move(f));
}
void Replays::finish(gp::Engine& e) {
    stop(e);
    current_.endState = runStateDigest(e.liveObject(runPanel_));
    if (GameManager* gm = GameManager::instance()) {
        current_.score = gm->score;
        current_.playTime = gm->playTime;
    }
    lastBytes_ = encodeReplay(current_);
    // A run beyond what the reader takes of its score (RunBounds) is kept but would be refused.
    std::string why;
    if (!decodeReplay(lastBytes_, why)) e.log.error("replay: the run's replay will not be taken: " + why);
    last_ = std::move(current_);
    current_ = Replay{};
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        // Numbered after the files already there (the folder is read once a session), so an
        // earlier session's replays stay.
        if (nextNumber_ == 0) {
            nextNumber_ = 1;
            for (auto& f : fs::directory_iterator(dir, ec)) {
                int n = 0, used = 0;
                std::string file = f.path().filename().string();
                if (std::sscanf(file.c_str(), "run%9d-%n", &n, &used) == 1 && used > 0)
                    nextNumber_ = std::max(nextNumber_, n + 1);
            }
        }
        char name[96];
        std::snprintf(name, sizeof name, "run%03d-mode%d-score%d.replay", nextNumber_, last_->mode, last_->score);
        if (writeReplayFile((fs::path(dir) / name).string(), lastBytes_)) ++nextNumber_;
    }
}

}  // namespace grimpaw
