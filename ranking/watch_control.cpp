#include "ranking/watch_control.h"

#include <optional>

#include "platform/core/base64.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/storage/store.h"
#include "ranking/score_board.h"
#include "replay/best_runs.h"
#include "replay/replay_format.h"
#include "replay/replay_watch.h"
#include "state/language.h"

namespace grimpaw {

const gp::Surface<ReplayWatch> ReplayWatch::kSurface{
    gp::field("mode", &ReplayWatch::mode),
    gp::method("Watch", &ReplayWatch::watch),
};

void ReplayWatch::watch() {
    auto& e = gp::E();
    // Back to this list afterwards: the own records (tab 5), or the mode's board list.
    WatchReturn back{recordId.empty() ? 5 : mode + 1, nullptr};
    if (recordId.empty()) {
        if (auto r = bestRun(*e.store, mode)) watchReplay(e, *r, back);
        return;
    }
    // A listed record's run comes from the board; the view may be gone when it arrives.
    gp::Ref<ReplayWatch> self(this);
    int m = mode;
    fetchRun("HighScore" + std::to_string(mode + 1), recordId, [self, m, back](bool ok, const std::string& text) {
        auto& en = gp::E();
        if (!ok || !self) return;
        auto bytes = text.size() <= kReplayTextMaxChars ? gp::fromBase64(text) : std::nullopt;
        std::string error;
        auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
        if (!r || r->mode != m) {
            en.log.error("replay: the board's run cannot be played: " + (error.empty() ? std::string("not a run of this mode") : error));
            return;
        }
        watchReplay(en, *r, back);
    });
}

const char* ReplayWatch::caption(int language) {
    static constexpr LanguageRow kCaption{"再生", "Watch", "觀看", "观看", "보기"};
    return kCaption[validLanguage(language) ? (size_t)language : 1];  // English for a language out of range
}

}  // namespace grimpaw
