#include "replay/replay_watch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/input.h"
#include "replay/replay_driver.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {

using Event = gp::Input::Event;

constexpr float kStep = 1.f / 60.f;    // a frame of the playback's own (paused, going back)
constexpr int kMostFramesShown = 8;    // recorded frames run for one shown, catching up at most
constexpr int kFramesBeforeRanking = 2;  // frames of the fresh main scene before its ranking opens
constexpr int kSpeeds[] = {1, 2, 4};

struct Watching {
    std::shared_ptr<ReplayDriver> driver;
    WatchReturn back;
    int speed = 1;
    bool paused = false;        // the player paused the playback
    bool pausedBefore = false;  // the game's pause as the replayed run had it then
    bool results = false;       // the run has handed over: its results show
    bool leaving = false;
    bool pressOnSpeed = false;  // the player's press began on the speed control
    int returning = -1;         // after going back: frames until the ranking shows again
    double wallStart = -1, gameDone = 0;  // pacing to the wall clock (in a window)
};
Watching* gWatching = nullptr;

double wallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ReplayControls* controls(gp::Engine& e) {
    gp::GameObject* o = e.find("Pause/Replay");
    return o ? o->get<ReplayControls>() : nullptr;
}

void click(gp::Engine& e, const std::string& path) {
    if (gp::GameObject* o = e.find(path))
        if (auto* b = o->get<gp::Button>()) b->Click();
}

bool onSpeedControl(gp::Engine& e, gp::Vec2 p) {
    ReplayControls* c = controls(e);
    return c && c->speedButton && c->speedButton->activeInHierarchy() && gp::Input::contains(c->speedButton, p);
}

// The wall clock starts again from where the playback stands (a new speed, the end of a pause).
void reanchor(Watching& w) { w.wallStart = -1; }

void pausePlayback(gp::Engine& e, Watching& w) {
    if (!playbackPause.present || !playbackPause.present(e)) return;
    w.paused = true;
    w.pausedBefore = e.paused();
    playbackPause.open(e,
        [] {
            if (!gWatching || !gWatching->paused) return;
            gWatching->paused = false;
            if (!gWatching->pausedBefore) gp::E().setPaused(false);
            reanchor(*gWatching);
        },
        [] { leaveReplay(); });
}

void nextSpeed(gp::Engine& e, Watching& w) {
    size_t i = 0;
    while (i < std::size(kSpeeds) && kSpeeds[i] != w.speed) ++i;
    w.speed = kSpeeds[(i + 1) % std::size(kSpeeds)];
    reanchor(w);
    if (ReplayControls* c = controls(e)) c->showSpeed(w.speed);
}

// The recorded frames due for one shown frame: `speed` of them headless; in a window as many as
// the wall clock asks at this speed (at least one, sleeping when ahead). Each but the last runs
// here undrawn; the last is the frame loop's own.
float playFrames(gp::Engine& e, Watching& w) {
    int wanted = w.speed;
    if (!e.headless) {
        double now = wallNow();
        if (w.wallStart < 0) w.wallStart = now - w.gameDone / w.speed;
        double due = (now - w.wallStart) * w.speed;
        if (w.gameDone > due) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min((w.gameDone - due) / w.speed, 0.25)));
            wanted = 1;
        } else if (due - w.gameDone > 0.25 * w.speed) {
            w.wallStart = now - w.gameDone / w.speed;  // fell behind (a stall): carry on from here
            wanted = w.speed;
        } else {
            wanted = std::clamp((int)std::ceil((due - w.gameDone) / kStep), 1, kMostFramesShown);
        }
    }
    float dt = kStep;
    for (int i = 0; i < wanted; ++i) {
        dt = w.driver->nextFrame(e);
        w.gameDone += dt > 0 ? dt : kStep;
        if (i + 1 == wanted || w.results || w.driver->state() == ReplayDriver::State::Failed) break;
        bool draw = e.drawEnabled();
        e.setDrawEnabled(false);
        e.frame(dt);
        e.setDrawEnabled(draw);
    }
    return dt;
}

// Back to where the playback was started: a fresh main scene, with the ranking's tab again.
void goBack(gp::Engine& e, Watching& w, const std::string& failure) {
    w.leaving = false;
    e.input->discardQueued();
    if (w.back.onLeave) {
        auto leave = w.back.onLeave;
        w.back.onLeave = nullptr;
        leave(e, failure);
        return;
    }
    e.loadSceneNow("Game");
    w.driver.reset();  // nothing is played any more
    w.returning = w.back.rankingTab > 0 ? kFramesBeforeRanking : 0;
}

}  // namespace

bool watchingReplay() { return gWatching != nullptr; }

void leaveReplay() {
    if (gWatching) gWatching->leaving = true;
}

bool watchReplay(gp::Engine& e, const Replay& r, WatchReturn back) {
    std::string error;
    if (gWatching || !madeByThisBuild(r, error)) {
        e.log.error(gWatching ? "replay: a playback is already on" : "replay: " + error);
        return false;
    }
    auto w = std::make_shared<Watching>();
    gWatching = w.get();
    w->back = std::move(back);
    // Paced here, not by the driver, so that it can play faster than it was recorded.
    w->driver = std::make_shared<ReplayDriver>(r, false, true);
    Watching* raw = w.get();
    w->driver->onStarted = [raw](gp::Engine& en) {
        if (ReplayControls* c = controls(en)) {
            c->showSpeed(raw->speed);
            c->gameObject->SetActive(true);
        }
    };
    // As the run hands over its results show, with nothing filed (the results see the replay
    // playing); the speed control has nothing more to do.
    w->driver->onFinished = [raw](gp::Engine& en) {
        raw->results = true;
        if (ReplayControls* c = controls(en))
            if (c->speedButton) c->speedButton->SetActive(false);
    };
    e.loadScene("Game");
    // The frame loop calls a copy of the frame source, so it may let go of itself here.
    e.frameSource = [w](gp::Engine& en) -> float {
        Watching& s = *w;
        if (s.returning >= 0) {
            if (s.returning-- > 0) return kStep;
            if (s.back.rankingTab > 0) {
                click(en, "Title/Buttons/Ranking");
                click(en, "Ranking/Tabs/Btn" + std::to_string(s.back.rankingTab));
            }
            gWatching = nullptr;
            en.frameSource = nullptr;
            return kStep;
        }
        std::vector<Event> mine = en.input->takeQueued();
        if (s.driver->state() == ReplayDriver::State::Failed) {
            std::string why = s.driver->error();
            en.log.error("replay: the playback stopped: " + why);
            goBack(en, s, why);
            return kStep;
        }
        if (s.leaving) {
            goBack(en, s, "");
            return kStep;
        }
        // Paused, or on its results: the player's input drives the overlay, the settings or the
        // results screen; the recorded run stands (paused) or its results go on.
        if (s.paused || s.results) {
            float dt = s.paused ? kStep : s.driver->nextFrame(en);
            for (const Event& ev : mine) en.input->inject(ev);
            return dt;
        }
        // Playing: only the recorded input reaches the run. The player's keys pause, a click on
        // the speed control changes the speed; nothing else of theirs counts.
        for (const Event& ev : mine) {
            if (s.paused) break;
            switch (ev.kind) {
                case Event::Esc:
                case Event::Pause:
                case Event::FocusLost: pausePlayback(en, s); break;
                case Event::Down: s.pressOnSpeed = onSpeedControl(en, ev.p); break;
                case Event::Up:
                    if (s.pressOnSpeed && onSpeedControl(en, ev.p)) nextSpeed(en, s);
                    s.pressOnSpeed = false;
                    break;
                default: break;
            }
        }
        if (s.paused) return kStep;  // the frame of the pause takes no time
        return playFrames(en, s);
    };
    return true;
}

const gp::Surface<ReplayControls> ReplayControls::kSurface{
    gp::required("badge", &ReplayControls::badge),
    gp::required("speed", &ReplayControls::speed),
    gp::required("speedButton", &ReplayControls::speedButton),
};

const char* ReplayControls::badgeText(int language) {
    static constexpr LanguageRow kBadge{"リプレイ", "Replay", "重播", "回放", "리플레이"};
    return kBadge[validLanguage(language) ? (size_t)language : 1];
}

void ReplayControls::showSpeed(int s) {
    GameManager* gm = GameManager::instance();
    int language = gm ? gm->language : 1;
    if (badge) {
        if (SharedTexts* texts = SharedTexts::instance(); texts && validLanguage(language)) badge->font = texts->font(language);
        badge->SetText(badgeText(language));
    }
    if (speed) speed->SetText(std::to_string(s) + "x");
}

}  // namespace grimpaw
