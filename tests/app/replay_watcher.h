// A player's save with a best run to watch, and the replay watched from the own records; the
// Escape key as a player presses it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/autoplay_player.h"
#include "harness.h"
#include "platform/core/input.h"
#include "platform/storage/store.h"

namespace gp::test {

inline void escape(Harness& h) {
    h.e().input->keyEscape();
    h.frames(2);
}

inline bool shown(Harness& h, const std::string& path) { return h.find(path)->activeInHierarchy(); }

// A player's save with mode 0's best run in it (played by the autoplay player for a few
// seconds), on the title.
struct Watcher {
    Harness h{savedDir({{"STORY", 1}, {"STARTSUB", 1}, {"SUB", 1}, {"MODE", 0}}), 5};
    int score = -1;
    std::map<std::string, Store::Value> saved;
    Watcher() {
        h.load("Game");
        grimpaw::AutoPlayer::Settings s;
        s.out = nullptr;
        s.playSeconds = 6;
        grimpaw::AutoPlayer player(s);
        for (int i = 0; i < 60 * 600 && player.frame(h.e()); ++i) h.e().frame(1.f / 60.f);
        score = player.records().at(0).score;
        saved = h.e().store->committed();
    }
    // Opens the own records and presses Watch on the mode's best.
    void watch() {
        h.tap(h.find("Title/Buttons/Ranking"));
        h.frames(1);
        h.tap(h.find("Ranking/Tabs/Btn5"));
        h.frames(2);
        for (auto& row : h.find("Ranking/Board/List/Box")->children())
            if (GameObject* w = row->find("WatchRun")) h.tap(w);
        h.frames(1);
        ASSERT_TRUE(h.e().frameSource);
    }
    // One shown frame of the playback, as the frame loop runs it.
    void frame() { h.e().frame(std::function<float(Engine&)>(h.e().frameSource)(h.e())); }
    void framesUntil(const std::function<bool()>& done, int most = 60 * 600) {
        for (int i = 0; i < most && h.e().frameSource && !done(); ++i) frame();
    }
    bool playing() { return shown(h, "Run") && shown(h, "Pause/Replay") && !h.e().paused(); }
    double clockOver(int frames) {
        double t0 = h.e().clock.time;
        for (int i = 0; i < frames; ++i) frame();
        return h.e().clock.time - t0;
    }
};

}  // namespace gp::test
