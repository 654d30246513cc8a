// A replay file (from a disk, or sent to the score board), decoded on any bytes. What decodes
// writes back to bytes that decode to the same replay again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto r = grimpaw::decodeReplay(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!r) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string again = grimpaw::encodeReplay(*r);
    auto back = grimpaw::decodeReplay(again, error);
    if (!back || grimpaw::encodeReplay(*back) != again || back->frames.size() != r->frames.size()) std::abort();
    return 0;
}
