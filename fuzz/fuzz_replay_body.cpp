// The replay reader behind the checksum: the input is a replay's body (what follows its "GPRP"
// and its format's number), given the checksum it needs, so every field, count, frame record
// and bound of the reader is reached. What decodes writes back alike.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/replay_round_trip.h"
#include "replay/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > grimpaw::Replay::kMaxBytes) return 0;
    std::string bytes = "GPRP";
    bytes.push_back((char)grimpaw::Replay::kFormat);
    bytes.append(reinterpret_cast<const char*>(data), size);
    uint64_t sum = grimpaw::replayChecksum(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back((char)(sum >> (8 * i)));
    grimpaw::fuzz::decodeAndRoundTrip(bytes);
    return 0;
}
