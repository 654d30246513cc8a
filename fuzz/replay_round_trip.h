// What both replay fuzz targets check on what they decode.
#pragma once
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/replay_format.h"

namespace grimpaw::fuzz {

inline std::string canonicalBytes(const Replay& r) {
    std::string out;
    canonicalPlay(r, [&](std::string_view b) { out.append(b); });
    return out;
}

// Decodes `bytes`: a refusal must say why; a replay read must encode to bytes that decode to
// the same replay (the same bytes again, the same frames, the same canonical play).
inline void decodeAndRoundTrip(std::string_view bytes) {
    std::string error;
    auto r = decodeReplay(bytes, error);
    if (!r) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    std::string again = encodeReplay(*r);
    auto back = decodeReplay(again, error);
    if (!back || encodeReplay(*back) != again || back->frames.size() != r->frames.size() ||
        canonicalBytes(*back) != canonicalBytes(*r) || back->name != r->name || back->ticket != r->ticket ||
        back->autoplay != r->autoplay)
        std::abort();
}

}  // namespace grimpaw::fuzz
