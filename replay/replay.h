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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/object.h"

namespace gp {
class Store;
}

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

// ---- each mode's best run, kept in the save ----
// The save keeps the replay of each mode's best run as base64 text under these keys, written
// with the best score itself (the results' one save commits both together).
constexpr const char* kBestRunKeys[4] = {"REPLAY1", "REPLAY2", "REPLAY3", "REPLAY4"};
// The longest replay text the save keeps and the score board takes (base64 characters): a
// 5-minute run is about 17,000; a run played with the mouse always moving about 130,000.
constexpr size_t kReplayTextMaxChars = 256 * 1024;

std::string toBase64(std::string_view bytes);
// Empty optional for text that is not base64.
std::optional<std::string> fromBase64(std::string_view text);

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

// Plays a replay back inside the running game: the main scene is loaded afresh, the run is
// re-simulated at real speed (as fast as frames go headless) with the presses shown, and as it
// hands over to its results the main scene is loaded afresh again (nothing is filed or sent).
// Returns false (logged) when a playback is already on or the replay cannot be played.
bool watchReplay(gp::Engine& e, const Replay& r);
bool watchingReplay();

// The ranking's control on a mode's best: Watch plays the kept best run of `mode` back; on a row
// of the score board's list (`recordId` set), the run the board keeps for that record.
class ReplayWatch final : public gp::ComponentT<ReplayWatch> {
public:
    static constexpr const char* kTypeName = "ReplayWatch";
    int mode = 0;
    std::string recordId;
    void bind(gp::Binder& b) override;
    bool call(std::string_view m, const gp::Arg& a) override;
    void Watch();
    // The control's caption in language `sub` (0..4).
    static const char* caption(int sub);
};

// Called by the run controller first thing as a run starts: reseeds the one generator (with a
// new seed drawn from it, or with the replay's while re-simulating) and starts the recording.
void replayRunStarting(int mode, int sub);

// The process's replays: the recording of the run in progress and the newest finished one.
class Replays {
public:
    static Replays& get();
    std::string dir;  // --replays DIR: every finished run is written there too
    // The newest finished run's replay and its file bytes (the results file it with a best).
    const std::optional<Replay>& lastRun() const { return last_; }
    const std::string& lastRunBytes() const { return lastBytes_; }
    void forgetLastRun() { last_.reset(); lastBytes_.clear(); }
    // While a replay is being played, runs are not recorded and the run takes its seed.
    void setPlaying(const Replay* r) { playing_ = r; }
    const Replay* playing() const { return playing_; }
    int filesWritten() const { return written_; }

    void runStarting(gp::Engine& e, int mode, int sub);

private:
    void onFrameInput(gp::Engine& e, float dt, const std::vector<gp::Input::Event>& events);
    void finish(gp::Engine& e);
    void stop(gp::Engine& e);
    bool recording_ = false;
    Replay cur_;
    uint64_t runPanel_ = 0;  // serial of the run panel
    bool firstFrame_ = false;
    bool wasPaused_ = false;
    std::optional<Replay> last_;
    std::string lastBytes_;
    const Replay* playing_ = nullptr;
    int written_ = 0;
};

// Drives an engine through a replay: the frame source of a re-simulation or a playback.
// Before each frame it queues the frame's recorded events and gives its frame time.
class ReplayDriver {
public:
    enum class State { WarmingUp, Playing, Finished, Failed };
    // `realSpeed`: pace the frames to the wall clock (a playback to watch); `showTaps`: mark each
    // press where it happened; `afterRun`: frames of 1/60 s to run once the recorded ones are
    // over (the results to show), -1 for as many as asked.
    ReplayDriver(Replay r, bool realSpeed, bool showTaps);
    ~ReplayDriver();
    // The frame source (gp::Engine::frameSource).
    float nextFrame(gp::Engine& e);
    State state() const { return state_; }
    const std::string& error() const { return error_; }
    const Replay& replay() const { return r_; }
    // Presses about to reach the game (the autoplay player's watch counts chains by them).
    std::function<void(gp::Engine&, gp::Vec2)> onPress;
    // Called as the run has started (before its first recorded frame).
    std::function<void(gp::Engine&)> onStarted;
    // Called once the recorded frames have run and the run was checked against them.
    std::function<void(gp::Engine&)> onFinished;

private:
    void start(gp::Engine& e);
    void check(gp::Engine& e);
    void fail(const std::string& msg);
    void markTap(gp::Engine& e, gp::Vec2 p);
    Replay r_;
    bool realSpeed_, showTaps_;
    State state_ = State::WarmingUp;
    int warmFrames_ = 0;
    size_t next_ = 0;
    uint64_t runPanel_ = 0;
    std::vector<Replay::PauseChange> seenPauses_;
    bool wasPaused_ = false;
    void notePause(gp::Engine& e);
    double wallStart_ = -1, gameDone_ = 0;
    std::string error_;
};

}  // namespace grimpaw
