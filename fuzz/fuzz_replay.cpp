// A replay file (from a disk, or sent to the score board), decoded on any bytes as they come:
// the checksum refuses nearly all of them (fuzz_replay_body fuzzes the reader behind it). What
// decodes writes back to bytes that decode to the same replay again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/replay_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    grimpaw::fuzz::decodeAndRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
