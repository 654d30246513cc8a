// Each mode's best run, kept in the save beside the best score as base64 text (platform/base64.h),
// the form the score board takes a replay in too.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay_format.h"

namespace gp {
class Store;
}

namespace grimpaw {

// The save keeps the replay of each mode's best run as base64 text under these keys, written
// with the best score itself (the results' one save commits both together).
constexpr const char* kBestRunKeys[4] = {"REPLAY1", "REPLAY2", "REPLAY3", "REPLAY4"};
// The longest replay text the save keeps and the score board takes (base64 characters): a
// 5-minute run is about 17,000; a run played with the mouse always moving about 130,000.
constexpr size_t kReplayTextMaxChars = 256 * 1024;

// The results of a new best of `mode` with `score`: keeps the newest finished run's replay as
// the mode's best run (pending in the store, committed by the results' save), when that run is
// the one with this mode and score. Does nothing while a replay is being played.
void keepBestRun(gp::Store& store, int mode, int score);
// The kept best run of `mode` as the save holds it (base64), empty without one.
std::string bestRunText(const gp::Store& store, int mode);
// The kept best run of `mode` when it is of this build and decodes, else nullopt.
std::optional<Replay> bestRun(const gp::Store& store, int mode);
// The text of the kept best run of class "HighScore<mode+1>" if it recorded `score` (what a new
// best sent to the score board carries), else empty.
std::string bestRunTextFor(const gp::Store& store, const std::string& className, long long score);

}  // namespace grimpaw
