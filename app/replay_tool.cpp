// grimpaw --replay FILE: re-simulates a recorded run headless and prints its JSON line; with
// --windowed it plays the run back in a window as the game's Watch does, until the player
// leaves. grimpaw --replay-info FILE: the same line from the file alone (the score board looks
// there before it spends a re-simulation).
#include "app/replay_tool.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/autoplay_player.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/core/sha256.h"
#include "replay/replay_driver.h"
#include "replay/replay_watch.h"

namespace grimpaw {

namespace {
// Game seconds the results may take to show once the recorded frames are over.
constexpr double kResultsWithin = 30;

std::string jsonText(const std::string& s) { return nlohmann::json(s).dump(); }

// The line's keys after "mode" and "score".
std::string lineOf(const Replay& r, int mode, int score, float playTime) {
    char head[96], tail[160];
    std::snprintf(head, sizeof head, "{\"mode\":%d,\"score\":%d,\"playTime\":%.2f,\"name\":", mode, score, playTime);
    std::snprintf(tail, sizeof tail, ",\"seed\":\"%" PRIu64 "\",\"autoplay\":%s,\"play\":\"%s\",\"frames\":%zu,\"seconds\":%.2f", r.seed,
                  r.autoplay ? "true" : "false", playDigest(r).c_str(), r.frames.size(), r.seconds());
    return head + jsonText(r.name) + ",\"ticket\":" + jsonText(r.ticket) + tail;
}
}  // namespace

std::string playDigest(const Replay& r) {
    gp::Sha256 h;
    canonicalPlay(r, [&](std::string_view bytes) { h.add(bytes); });
    return h.hex();
}

std::string replayInfoJson(const Replay& r) { return lineOf(r, r.mode, r.score, r.playTime) + "}"; }

int replayTool(gp::AppOptions o) GRIMPAW_APP_NOEXCEPT {
    std::string error;
    auto replay = readReplayFile(o.replayFile, error);
    if (replay && !madeByThisBuild(*replay, error)) replay.reset();
    if (!replay) {
        std::fprintf(stderr, "grimpaw: %s: %s\n", o.replayFile.c_str(), error.c_str());
        return kReplayUnreadable;
    }
    if (o.replayInfo) {
        std::printf("%s\n", replayInfoJson(*replay).c_str());
        std::fflush(stdout);
        return 0;
    }
    bool windowed = o.screenModeGiven;
    o.headless = !windowed;
    o.autoplay = false;
    o.scene = "Game";
    o.seedGiven = true;  // the run takes the replay's seed; this one only seeds the title
    o.seed = 1;
    // A scratch save and no configuration: the run's results are filed there and sent nowhere.
    std::error_code ec;
    auto scratch = std::filesystem::path(gp::tempFolder()) / ("grimpaw-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    if (o.dataDir.empty()) o.dataDir = scratch.string();
    o.configFile = (scratch / "no-config.json").string();

    if (windowed) {
        // Watched as in the game: paused and left from the pause overlay, its results shown at
        // its end; the program ends when the player leaves (or closes the window).
        int rc = 0;
        Replay r = std::move(*replay);
        std::vector<gp::FrameHook> hooks{[&, first = true](gp::Engine& e) mutable {
            if (first) {
                first = false;
                WatchReturn back;
                back.onLeave = [&](gp::Engine& en, const std::string& failure) {
                    if (!failure.empty()) {
                        std::fprintf(stderr, "grimpaw: %s: %s\n", o.replayFile.c_str(), failure.c_str());
                        rc = kReplayChanged;
                    }
                    en.requestQuit();
                };
                if (!watchReplay(e, r, std::move(back))) rc = kReplayUnreadable;
            }
            return rc != kReplayUnreadable;
        }};
        int appRc = gp::runApp(o, hooks);
        std::filesystem::remove_all(scratch, ec);
        return appRc != 0 ? appRc : rc;
    }

    AutoPlayer::Settings s;
    s.watch = true;
    s.runs = 1;
    s.out = nullptr;  // the line is printed here, once the run is checked
    auto player = std::make_shared<AutoPlayer>(s);
    auto driver = std::make_shared<ReplayDriver>(std::move(*replay), windowed, windowed);
    int rc = 0;
    double finishedAt = -1;
    driver->onPress = [player](gp::Engine& e, gp::Vec2 p) { player->noteTap(e, p); };
    driver->onStarted = [player](gp::Engine& e) { player->frame(e); };
    std::vector<gp::FrameHook> hooks{[&, first = true](gp::Engine& e) mutable {
        if (first) {
            e.frameSource = [driver](gp::Engine& en) { return driver->nextFrame(en); };
            first = false;
        }
        if (driver->state() == ReplayDriver::State::Failed) {
            std::fprintf(stderr, "grimpaw: %s: %s\n", o.replayFile.c_str(), driver->error().c_str());
            rc = kReplayChanged;
            return false;
        }
        bool go = player->frame(e);
        if (driver->state() != ReplayDriver::State::Finished) return true;
        if (finishedAt < 0) finishedAt = e.clock.time;
        if (!go) {
            if (player->exitCode() != 0) rc = kReplayChanged;
            // Printed here, in the last frame: in a browser the frame loop never returns.
            if (rc == 0 && !player->records().empty()) {
                const RunRecord& run = player->records()[0];
                char watched[160];
                std::snprintf(watched, sizeof watched, ",\"rank\":\"%s\",\"chains\":%d,\"misses\":%d,\"largest_chain\":%d}",
                              run.rank.c_str(), run.chains, run.misses, run.largestChain);
                std::printf("%s%s\n", lineOf(driver->replay(), run.mode, run.score, run.playTime).c_str(), watched);
                std::fflush(stdout);
            }
            return false;
        }
        if (e.clock.time - finishedAt > kResultsWithin) {
            std::fprintf(stderr, "grimpaw: %s: the results did not show after the run\n", o.replayFile.c_str());
            rc = kReplayChanged;
            return false;
        }
        return true;
    }};
    int appRc = gp::runApp(o, hooks);
    std::filesystem::remove_all(scratch, ec);
    return appRc != 0 ? appRc : rc;
}

}  // namespace grimpaw
