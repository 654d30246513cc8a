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
// follows the real frame time, physics already steps at a fixed 50 Hz inside
// the frames, and a recorded frame time costs about a byte (times are whole ticks of 0.1 ms, and
// repeats are counted, not stored).
//
// File: "GPRP", the format's version, the game's version and the sources' identity (a replay of
// other sources or another version is refused: it could step differently; the desktop and the
// browser builds of the same sources re-simulate each other's replays), the run's start, who played
// it (the player's name, the board's seed ticket, the autoplay flag), what it came to (mode,
// score, play time), the pauses, the frames, and a checksum over all of it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/object.h"

namespace grimpaw {

struct Replay {
    static constexpr uint32_t kFormat = 2;
    // Bounds on what a file may hold, so a damaged or hostile one cannot make the reader take
    // memory or time without end. The bounds on the run itself (its seconds, frames, pauses and
    // events, against its score) are RunBounds below.
    static constexpr size_t kMaxBytes = 16u << 20;          // 16 MiB
    static constexpr uint64_t kMaxEventsPerFrame = 4096;
    static constexpr uint64_t kMaxText = 4096;              // bytes of one text event or name
    static constexpr size_t kMaxTicket = 64;                // bytes of the board's seed ticket

    std::string gameVersion;   // gp::kVersion of the recording build
    std::string sources;       // gp::sourcesIdentity() of the recording build
    int mode = 0;              // 0..3
    int language = 0;               // the language (texts only; kept so the playback reads the same)
    uint64_t seed = 0;         // the random generator's seed for the run
    double startTime = 0;      // the game clock where the run started
    float carriedTime = 0;         // the physics' carried-over time there
    int startPhase = (int)gp::Engine::FramePhase::Between;  // the part of the frame the run started in
    float startDt = 0;         // that frame's time (the rest of it runs on it)
    std::vector<std::string> shownPanels;  // the main scene's roots on show as the run's first frame began
    // Who played the run, and on what: the player's name it was played under (UTF-8), the score
    // board's seed ticket it was played on ("" for a run on a seed of its own, offline), and
    // whether the game's own autoplay player played it.
    std::string name;
    std::string ticket;
    bool autoplay = false;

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
    // A digest of where the run's pieces stood as it handed over to its results (each piece's
    // kind, place and size), so a change that leaves the score as it was is still caught.
    uint64_t endState = 0;

    double seconds() const;  // game time the frames cover
};

// What a run can come to, worked out from the game's rules: the reader refuses a replay that
// claims more before it builds a single frame, so the cost of re-simulating one is known before
// it starts. Every bound is far above what real runs reach (the autoplay player's best runs,
// which never miss, last about 400 seconds of game time for about 100,000 points).
struct RunBounds {
    // Seconds of game time. A run starts with 25 seconds of play time and every second more is
    // earned with score. The most time a point comes with is a chain-clear cat's in modes 2
    // and 3: 0.5 s x 1.8 a piece it takes, for 10 points (0.09 s a point); a chain gives less
    // (0.3 s x 1.8, and 1.5 s x 1.8 for a level-10 clear, for 110 points and more). The fourth
    // mode's straw-doll stage holds the play time for about 25 seconds a visit, and a visit
    // needs a full bonus bar (six level-10 clears, 660 points and more: 0.04 s a point). Gains
    // that overlap count only in part, so a point is allowed 0.25 s, well over the 0.13 s those
    // come to. The base: the 25 seconds, the 2.8-second countdown, the 3 seconds between the end
    // and the results, and margin.
    static constexpr double kBaseSeconds = 120;
    static constexpr double kSecondsPerPoint = 0.25;
    // Whatever the score, no run lasts longer: from 220 seconds of play on every mode plays with
    // five kinds, a small bonus bar and drops every 0.3 s, and the best runs end before 450 s.
    static constexpr double kMaxSeconds = 1800;
    // Frames that take time, per second of game time: a window keeps to its display's rate (the
    // fastest displays refresh 500 times a second), headless runs step at 60 Hz. The slack
    // covers a short run's uneven first frames.
    static constexpr double kTopFrameRate = 1000;
    static constexpr uint64_t kFrameSlack = 600;
    // Frames of no time. While the game is paused the frames go on at the display's rate and
    // take no time: at most ten minutes of them in a run at the top rate. Outside a pause a
    // frame takes no time only as the window loses the focus (the frame that opens the pause) or
    // when two frames come within 0.05 ms of each other: at most one in 8 frames that take time,
    // 16 more and one a pause, and never more than 8 in a row.
    static constexpr double kMaxPausedSeconds = 600;
    static constexpr uint64_t kStillShare = 8;
    static constexpr uint64_t kStillSlack = 16;
    static constexpr uint64_t kMaxStillRun = 8;
    // Pause toggles: each pause and each resume is a press (or the focus lost), and between two
    // of them the run plays: at most two a second of game time, 16 more.
    static constexpr double kPausesPerSecond = 2;
    static constexpr uint64_t kPauseSlack = 16;
    // Input events (presses, releases, moves, keys): at most 1000 a second of game time (a mouse
    // polled at 1000 Hz and moved all the time), and 100,000 more for moves while paused.
    static constexpr double kEventsPerSecond = 1000;
    static constexpr uint64_t kEventSlack = 100000;

    // The longest a run of this score can last, in seconds of game time.
    static double maxSeconds(int score);
    static uint64_t maxFramesWithTime(double seconds);  // frames of this many seconds
    static uint64_t maxPausedFrames();
    static uint64_t maxStillFrames(uint64_t framesWithTime, uint64_t pauses);  // outside pauses
    static uint64_t maxPauses(int score);
    static uint64_t maxEvents(int score);
    // The most frames a replay of this score may hold.
    static uint64_t maxFrames(int score);
    // The absolute bound (the recorder stops at it).
    static uint64_t maxFramesOfAnyRun();
};

// The file's bytes. Encoding never fails.
std::string encodeReplay(const Replay& r);
// Reads a replay. On failure returns nullopt and says why in `error` ("truncated", "not a
// replay", "damaged", a newer format...), never throws.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string& error);
// Whether this build may re-simulate the replay (one of its version and sources); if not,
// `error` says which made it.
bool madeByThisBuild(const Replay& r, std::string& error);
// The digest of the run panel `run` as Replay::endState takes it: every shown piece below it
// (Grimpaws and chain-clear cats; the panel itself shown or not), by kind, place and scale.
uint64_t runStateDigest(const gp::GameObject* run);
// Whether a name or a ticket may stand in a replay (the reader refuses others).
bool validReplayName(std::string_view name);
bool validReplayTicket(std::string_view ticket);
// The checksum a file ends with, over all its bytes before it.
uint64_t replayChecksum(std::string_view bytesBeforeIt);
// The run's canonical play, as bytes handed to `sink` piece by piece: mode, seed, the run's start
// (clock, carried time, phase, frame time, panels on show), every frame's time and events, and
// the pauses; not the name, ticket, autoplay flag, language, versions or results. Two replays of
// the same play give the same bytes however their files encode it. (`grimpaw --replay` prints
// its SHA-256 as "play".)
void canonicalPlay(const Replay& r, const std::function<void(std::string_view)>& sink);
// Reads a file (at most Replay::kMaxBytes) and decodes it.
std::optional<Replay> readReplayFile(const std::string& path, std::string& error);
// Writes a file atomically (a temporary file renamed over it). Returns false with a log line.
bool writeReplayFile(const std::string& path, const std::string& bytes);

}  // namespace grimpaw
