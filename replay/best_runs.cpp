/*
 * Files the newest finished run's replay in the store as base64 text, one key per mode, and reads
 * it back. Both readers go through bestRunText, so over-long text counts as no run, and both check
 * the decoded mode against the key's.
 */
#include "replay/best_runs.h"


#include "platform/core/base64.h"
#include "platform/core/engine.h"
#include "platform/storage/store.h"
#include "replay/recorder.h"
#include "state/modes.h"

namespace grimpaw {

void keepBestRun(gp::Store& store, int mode, int score) {
    Replays& replays = Replays::get();
    if (replays.playing() || !validMode(mode)) return;
    const auto& last = replays.lastRun();
    // The newest finished run need not be the one that set this best; a mismatch leaves the key as
    // it was.
    if (!last || last->mode != mode || last->score != score) return;
    std::string text = gp::toBase64(replays.lastRunBytes());
    if (text.size() > kReplayTextMaxChars) {
        gp::E().log.error("replay: the best run of mode " + std::to_string(mode) + " is too long to keep");
        return;
    }
    store.SetString(kBestRunKeys[mode], text);
}

std::string bestRunText(const gp::Store& store, int mode) {
    if (!validMode(mode)) return {};
    std::string text = store.GetString(kBestRunKeys[mode], "");
    return text.size() <= kReplayTextMaxChars ? text : std::string();
}

std::optional<Replay> bestRun(const gp::Store& store, int mode) {
    std::string text = bestRunText(store, mode);
    if (text.empty()) return std::nullopt;
    auto bytes = gp::fromBase64(text);
    std::string error;
    auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
    // Decoding does not settle which build made the run, so that is checked separately before
    // playback.
    if (r && !madeByThisBuild(*r, error)) r.reset();
    if (!r || r->mode != mode) return std::nullopt;
    return r;
}

std::string bestRunTextFor(const gp::Store& store, const std::string& className, long long score) {
    for (int m = 0; m < kModeCount; ++m) {
        // "HighScore3" matches at m = 2 and reads REPLAY3.
        if (className != "HighScore" + std::to_string(m + 1)) continue;
        std::string text = bestRunText(store, m);
        auto bytes = text.empty() ? std::nullopt : gp::fromBase64(text);
        std::string error;
        auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
        // keepBestRun can return early and leave an older run under the key; comparing scores
        // keeps that run from accompanying a new best.
        return r && r->mode == m && r->score == score ? text : std::string();
    }
    return {};
}

}  // namespace grimpaw
