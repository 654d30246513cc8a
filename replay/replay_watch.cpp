#include "replay/replay_watch.h"

#include <memory>

#include "platform/input.h"
#include "platform/ref.h"
#include "platform/store.h"
#include "ranking/score_board.h"
#include "replay/best_runs.h"
#include "replay/replay_driver.h"
#include "state/language.h"

namespace grimpaw {

namespace {
struct Watching {
    std::shared_ptr<ReplayDriver> driver;
    bool over = false;
};
Watching* gWatching = nullptr;
}  // namespace

bool watchingReplay() { return gWatching != nullptr; }

bool watchReplay(gp::Engine& e, const Replay& r) {
    std::string error;
    if (gWatching || !madeByThisBuild(r, error)) {
        e.log.error(gWatching ? "replay: a playback is already on" : "replay: " + error);
        return false;
    }
    auto w = std::make_shared<Watching>();
    gWatching = w.get();
    w->driver = std::make_shared<ReplayDriver>(r, !e.headless, true);
    // As the run hands over to its results the playback ends: the main scene starts afresh
    // before the results could file or send anything.
    Watching* raw = w.get();
    w->driver->onFinished = [raw](gp::Engine&) { raw->over = true; };
    e.loadScene("Game");
    // The frame loop calls a copy of the frame source, so it may let go of itself here.
    e.frameSource = [w](gp::Engine& en) -> float {
        float dt = w->driver->nextFrame(en);
        bool failed = w->driver->state() == ReplayDriver::State::Failed;
        if (!w->over && !failed) return dt;
        if (failed) en.log.error("replay: the playback stopped: " + w->driver->error());
        en.input->discardQueued();
        en.loadSceneNow("Game");
        gWatching = nullptr;
        en.frameSource = nullptr;
        return dt;
    };
    return true;
}

const gp::Surface<ReplayWatch> ReplayWatch::kSurface{
    gp::field("mode", &ReplayWatch::mode),
    gp::method("Watch", &ReplayWatch::Watch),
};

void ReplayWatch::Watch() {
    auto& e = gp::E();
    if (recordId.empty()) {
        if (auto r = bestRun(*e.store, mode)) watchReplay(e, *r);
        return;
    }
    // A listed record's run comes from the board; the view may be gone when it arrives.
    gp::Ref<ReplayWatch> self(this);
    int m = mode;
    FetchRun("HighScore" + std::to_string(mode + 1), recordId, [self, m](bool ok, const std::string& text) {
        auto& en = gp::E();
        if (!ok || !self) return;
        auto bytes = text.size() <= kReplayTextMaxChars ? fromBase64(text) : std::nullopt;
        std::string error;
        auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
        if (!r || r->mode != m) {
            en.log.error("replay: the board's run cannot be played: " + (error.empty() ? std::string("not a run of this mode") : error));
            return;
        }
        watchReplay(en, *r);
    });
}

const char* ReplayWatch::caption(int sub) {
    static constexpr LanguageRow kCaption{"再生", "Watch", "觀看", "观看", "보기"};
    return kCaption[validLanguage(sub) ? (size_t)sub : 1];  // English for a language out of range
}

}  // namespace grimpaw
