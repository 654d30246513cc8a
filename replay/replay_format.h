// Replays: every run is recorded as what decides it, and a recorded run is re-simulated exactly.
//
// The logic of a run depends on nothing but the random generator, the frame times it is given
// and the input it receives. So a replay holds the generator's seed for the run (the run reseeds
// the one generator from it as it starts, so nothing before the run changes it), the game clock
// and the physics' carried-over time where the run began, and then, frame by frame, the frame
// time as the logic used it and every input event (presses, releases and moves in canvas units,
// keys, the focus loss), in order. Pauses are in it as they happened: the events that paused and
// resumed, the frames of no time while paused, and the frames the pause changed in, as a check.
//
// Frame times are recorded rather than made fixed: the run's feel (tweens, timers, the clock)
// follows the real frame time as it always has, physics already steps at a fixed 50 Hz inside
// the frames, and a recorded frame time costs about a byte (times are whole ticks of 0.1 ms, and
// repeats are counted, not stored).
//
// File: "GPRP", the format's version, the game's version and the build identity (a replay of
// another build or version is refused: it could step differently), the run's start, what it came
// to (mode, score, play time), the frames, and a checksum over all of it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/object.h"

namespace grimpaw {

struct Replay {
    static constexpr uint32_t kFormat = 1;
    // Bounds on what a file may hold, so a damaged or hostile one cannot make the reader take
    // memory or time without end: an hour of frames at 1000 frames a second, and per frame at
    // most a few thousand events.
    static constexpr size_t kMaxBytes = 16u << 20;          // 16 MiB
    static constexpr uint64_t kMaxFrames = 3600ull * 1000;  // frames
    static constexpr uint64_t kMaxEventsPerFrame = 4096;
    static constexpr uint64_t kMaxText = 4096;              // bytes of one text event or name

    std::string gameVersion;   // gp::kVersion of the recording build
    std::string build;         // gp::buildIdentity() of the recording build
    int mode = 0;              // 0..3
    int sub = 0;               // the language (texts only; kept so the playback reads the same)
    uint64_t seed = 0;         // the random generator's seed for the run
    double startTime = 0;      // the game clock where the run started
    float carried = 0;         // the physics' carried-over time there
    int startPhase = (int)gp::Engine::FramePhase::Between;  // the part of the frame the run started in
    float startDt = 0;         // that frame's time (the rest of it runs on it)
    std::vector<std::string> shownPanels;  // the main scene's roots on show as the run's first frame began

    struct Frame {
        float dt = 0;
        std::vector<gp::Input::Event> events;
    };
    std::vector<Frame> frames;  // from the frame after the start to the one that ended the run
    struct PauseChange {
        uint32_t frame;  // index into frames
        bool on;
    };
    std::vector<PauseChange> pauses;

    // What the run came to, as its results took it.
    int score = 0;
    float playTime = 0;
    // A digest of where everything in the run panel stood as the run handed over (every piece's
    // place among them), so a change that leaves the score as it was is still caught.
    uint64_t endState = 0;

    double seconds() const;  // game time the frames cover
};

// The file's bytes. Encoding never fails.
std::string encodeReplay(const Replay& r);
// Reads a replay. On failure returns nullopt and says why in `error` ("truncated", "not a
// replay", "damaged", a newer format...), never throws.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string& error);
// Whether this build may re-simulate the replay; if not, `error` says which build made it.
bool madeByThisBuild(const Replay& r, std::string& error);
// The digest of the run panel `run` as Replay::endState takes it.
uint64_t runStateDigest(const gp::GameObject* run);
// Reads a file (at most Replay::kMaxBytes) and decodes it.
std::optional<Replay> readReplayFile(const std::string& path, std::string& error);
// Writes a file atomically (a temporary file renamed over it). Returns false with a log line.
bool writeReplayFile(const std::string& path, const std::string& bytes);

}  // namespace grimpaw
