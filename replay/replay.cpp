// Replays: the file format, the recorder and the driver that re-simulates a run.
#include "replay/replay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/app.h"
#include "platform/binder.h"
#include "platform/build_id.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ranking/score_board.h"
#include "state/game_manager.h"

namespace grimpaw {

namespace fs = std::filesystem;
using Event = gp::Input::Event;

namespace {

constexpr char kMagic[4] = {'G', 'P', 'R', 'P'};
constexpr float kAfterRunStep = 1.f / 60.f;  // frames after the recorded ones (the results)
constexpr int kWarmUpFrames = 5;             // frames of the fresh main scene before the run starts
constexpr float kTapMarkSeconds = 0.35f;     // how long a playback shows a press

// ---- writing ----

struct Writer {
    std::string out;
    void byte(uint8_t b) { out.push_back((char)b); }
    // Seven bits per byte, lowest first, with the top bit set on each byte but the last: 300
    // becomes AC 02. A value under 128 takes one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte((uint8_t)(v | 0x80));
            v >>= 7;
        }
        byte((uint8_t)v);
    }
    // Folds the sign into the lowest bit so that small changes either way stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Cast directly, -1 would take ten bytes.
    void zigzag(int64_t v) { varint(((uint64_t)v << 1) ^ (uint64_t)(v >> 63)); }
    // Lowest byte first whatever the machine's own order, as Reader::u32 expects.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte((uint8_t)(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) byte((uint8_t)(v >> (8 * i)));
    }
    // Floats travel as their bits, because a rounded value would make the re-simulation drift from
    // the recorded run.
    void f32(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        u32(b);
    }
    void f64(double d) {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        u64(b);
    }
    // Applies no limit of its own, while Reader::str refuses a text longer than Replay::kMaxText.
    void str(std::string_view s) {
        varint(s.size());
        out.append(s);
    }
};

// ---- reading ----

struct Reader {
    // Only a view: the caller's buffer must outlive the Reader.
    std::string_view in;
    // Stays at or below in.size(), which str relies on when it subtracts the two.
    size_t pos = 0;
    bool bad = false;
    std::string why;
    // Keeps the first reason, since later failures follow from it. The reader goes on returning
    // values after a failure, so loops and callers have to test bad themselves.
    bool fail(const char* w) {
        if (!bad) why = w;
        bad = true;
        return false;
    }
    // Past the end this returns 0 and marks the reader bad, so the fixed-size reads need no length
    // test of their own.
    uint8_t byte() {
        if (pos >= in.size()) {
            fail("it is truncated");
            return 0;
        }
        return (uint8_t)in[pos++];
    }
    // Undoes Writer::varint: AC 02 gives 0x2C + (2 << 7) = 300. Ten groups cover 64 bits; if the
    // tenth byte still asks for more, the data is damaged.
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = byte();
            if (bad) return 0;
            v |= (uint64_t)(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("it is damaged (a number runs on)");
        return 0;
    }
    int64_t zigzag() {
        uint64_t v = varint();
        // The lowest bit picks the sign: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
        return (int64_t)(v >> 1) ^ -(int64_t)(v & 1);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= (uint32_t)byte() << (8 * i);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= (uint64_t)byte() << (8 * i);
        return v;
    }
    float f32() {
        uint32_t b = u32();
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    double f64() {
        uint64_t b = u64();
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    }
    std::string str() {
        uint64_t n = varint();
        if (bad) return {};
        // Tested before the copy, so a damaged length cannot ask for a huge string. Comparing n
        // with what is left avoids the overflow that pos + n could have.
        if (n > Replay::kMaxText || n > in.size() - pos) {
            fail(n > Replay::kMaxText ? "it is damaged (a text is too long)" : "it is truncated");
            return {};
        }
        std::string s(in.substr(pos, n));
        pos += n;
        return s;
    }
};

// 64-bit FNV-1a. encodeReplay appends it over all the bytes before it, and decodeReplay computes
// it again to detect damage.
uint64_t fnv1a(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// True when the coordinate is a whole number of grid steps, so that it can be stored as a small
// integer.
bool onGrid(float v) { return std::round(v * gp::Input::kPointerGrid) == v * gp::Input::kPointerGrid; }
int64_t gridOf(float v) { return (int64_t)std::llround(v * gp::Input::kPointerGrid); }
float ofGrid(int64_t k) { return (float)k / gp::Input::kPointerGrid; }

bool isPointer(Event::Kind k) { return k == Event::Down || k == Event::Up || k == Event::Move || k == Event::Wheel; }

// Frame records. A tag's low two bits say what follows; the rest is a count.
enum Tag : uint64_t {
    // Five repeats are stored as 5 << 2 | 0 = 20, and a frame with two events at the previous time
    // starts with 2 << 2 | 2 = 10; each tag fits in one byte.
    kRepeat = 0,    // count: frames of the previous frame time and no events
    kTicks = 1,     // a new frame time in whole ticks (change from the previous, zigzag); count: events
    kSameTime = 2,  // the previous frame time; count: events
    kRawTime = 3,   // a new frame time as its float's bits; count: events
};

// A frame time that is a whole number of ticks is stored as that number.
std::optional<int64_t> ticksOf(float dt) {
    // The negated test also catches a NaN. decodeReplay puts the same limit of 3600 on a frame
    // time.
    if (!(dt >= 0) || dt > 3600) return std::nullopt;
    long long k = std::llround((double)dt * gp::kFrameTicksPerSecond);
    // The tick count is used only if it converts back to an equal float; otherwise the caller
    // stores the float itself.
    if (gp::frameTimeOfTicks(k) != dt) return std::nullopt;
    return k;
}

// Compares bits instead of values, so 0 and -0 count as different times.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Summed in double, so that rounding stays small over many short frames. Frames of zero time add
// nothing.
double Replay::seconds() const {
    double s = 0;
    for (auto& f : frames) s += f.dt;
    return s;
}

// Writes the fields in a fixed order that decodeReplay reads back one by one. A change of layout
// has to be made in both, with a new Replay::kFormat so that files of the old layout are refused
// by name.
std::string encodeReplay(const Replay& r) {
    Writer w;
    w.out.append(kMagic, 4);
    w.varint(Replay::kFormat);
    w.str(r.gameVersion);
    w.str(r.build);
    w.varint((uint64_t)r.mode);
    w.varint((uint64_t)r.sub);
    w.u64(r.seed);
    w.f64(r.startTime);
    w.f32(r.carried);
    w.varint((uint64_t)r.startPhase);
    w.f32(r.startDt);
    w.varint(r.shownPanels.size());
    for (auto& n : r.shownPanels) w.str(n);
    // The file holds no sign for the score; a negative one is written as 0.
    w.varint((uint64_t)std::max(0, r.score));
    w.f32(r.playTime);
    w.u64(r.endState);
    w.varint(r.pauses.size());
    uint32_t lastPause = 0;
    for (auto& p : r.pauses) {
        // Pauses are stored as distances: changes at frames 100 and 130 are written as 100 and 30.
        // This needs them in frame order, which is how the recorder appends them; otherwise the
        // subtraction would wrap.
        w.varint(p.frame - lastPause);
        lastPause = p.frame;
        w.byte(p.on ? 1 : 0);
    }
    w.varint(r.frames.size());
    float prevDt = 0;
    int64_t prevTicks = 0;
    int64_t px = 0, py = 0;  // the last pointer position, in grid units
    uint64_t repeats = 0;
    // Writes the pending run of repeated frames as one record. It must run before another kind of
    // frame is written and once after the loop, or the repeats would land in the wrong place or be
    // lost.
    auto flushRepeats = [&] {
        if (repeats) w.varint(repeats << 2 | kRepeat);
        repeats = 0;
    };
    for (size_t i = 0; i < r.frames.size(); ++i) {
        const auto& f = r.frames[i];
        // The first frame gets a time of its own even if it equals the initial prevDt, because the
        // decoder refuses a file that opens with a repeat or a same-time frame.
        bool same = i > 0 && sameBits(f.dt, prevDt);
        if (same && f.events.empty()) {
            ++repeats;
            continue;
        }
        flushRepeats();
        uint64_t n = f.events.size();
        if (same) {
            w.varint(n << 2 | kSameTime);
        } else if (auto k = ticksOf(f.dt)) {
            w.varint(n << 2 | kTicks);
            // The change is counted from the last frame stored in ticks. A raw time leaves
            // prevTicks alone, here and in decodeReplay, and the two must stay in step.
            w.zigzag(*k - prevTicks);
            prevTicks = *k;
        } else {
            w.varint(n << 2 | kRawTime);
            w.f32(f.dt);
        }
        prevDt = f.dt;
        for (const Event& ev : f.events) {
            w.varint((uint64_t)ev.kind);
            if (isPointer(ev.kind)) {
                // Positions from the input layer are on its grid; one that is not (a test's own
                // event) is stored as its bits.
                if (onGrid(ev.p.x) && onGrid(ev.p.y)) {
                    w.byte(0);
                    int64_t x = gridOf(ev.p.x), y = gridOf(ev.p.y);
                    // A move from grid point (400, 300) to (403, 298) is written as 3 and -2, one
                    // byte each. The position carries over between events and frames; a position
                    // stored as bits does not change it.
                    w.zigzag(x - px);
                    w.zigzag(y - py);
                    px = x;
                    py = y;
                } else {
                    w.byte(1);
                    w.f32(ev.p.x);
                    w.f32(ev.p.y);
                }
                if (ev.kind == Event::Wheel) w.f32(ev.f);
            } else if (ev.kind == Event::Text || ev.kind == Event::Edit) {
                // Cut to the length Reader::str accepts; otherwise one long text would get the
                // whole replay refused.
                w.str(ev.s.substr(0, Replay::kMaxText));
                if (ev.kind == Event::Edit) w.zigzag(ev.i);
            }
        }
    }
    flushRepeats();
    // Comes last so that it covers everything before it, the magic included.
    w.u64(fnv1a(w.out));
    return w.out;
}

// Rebuilds a Replay in the order encodeReplay wrote it, testing each count before it sizes a
// container. On refusal, error holds a whole sentence; on success it is left untouched, which
// ReplayWatch::Watch relies on.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "this file cannot be re-simulated: " + why;
        return std::nullopt;
    };
    if (bytes.size() > Replay::kMaxBytes) return refuse("it is larger than a replay can be");
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return refuse("it is not a Grimpaw replay");
    // The least a file can hold: four bytes of magic, one of format and eight of checksum.
    if (bytes.size() < 4 + 1 + 8) return refuse("it is truncated");
    // The checksum is kept out of this reader's view, so that reaching the end of the view means
    // the frames were used up exactly.
    Reader in{bytes.substr(0, bytes.size() - 8), 0, false, {}};
    in.pos = 4;
    uint64_t format = in.varint();
    // Tested before the checksum, so a file of another format is reported as that and not as
    // damaged.
    if (!in.bad && format != Replay::kFormat)
        return refuse("it is a replay of format " + std::to_string(format) + ", and this game reads format " +
                      std::to_string(Replay::kFormat));
    Reader sum{bytes.substr(bytes.size() - 8), 0, false, {}};
    if (sum.u64() != fnv1a(bytes.substr(0, bytes.size() - 8)))
        return refuse("it is damaged or truncated (its checksum does not match)");
    Replay r;
    r.gameVersion = in.str();
    r.build = in.str();
    r.mode = (int)in.varint();
    r.sub = (int)in.varint();
    r.seed = in.u64();
    r.startTime = in.f64();
    r.carried = in.f32();
    r.startPhase = (int)in.varint();
    r.startDt = in.f32();
    uint64_t panels = in.varint();
    if (panels > 256) in.fail("it is damaged (too many panels)");
    for (uint64_t i = 0; i < panels && !in.bad; ++i) r.shownPanels.push_back(in.str());
    uint64_t score = in.varint();
    // Anything above a billion becomes -1, which the score test below refuses; a direct cast could
    // wrap into a believable score.
    r.score = score > 1000000000 ? -1 : (int)score;
    r.playTime = in.f32();
    r.endState = in.u64();
    uint64_t pauses = in.varint();
    if (pauses > Replay::kMaxFrames) in.fail("it is damaged (too many pauses)");
    uint64_t pauseFrame = 0;
    for (uint64_t i = 0; i < pauses && !in.bad; ++i) {
        pauseFrame += in.varint();
        // The running sum is kept in 64 bits and clamped before narrowing, so a sum just over 32
        // bits does not turn into a small, valid-looking frame number.
        r.pauses.push_back({(uint32_t)std::min<uint64_t>(pauseFrame, UINT32_MAX), in.byte() != 0});
    }
    uint64_t frames = in.varint();
    if (in.bad) return refuse(in.why);
    if (r.mode < 0 || r.mode > 3) return refuse("it is damaged (mode " + std::to_string(r.mode) + ")");
    if (r.sub < 0 || r.sub > 4) return refuse("it is damaged (language " + std::to_string(r.sub) + ")");
    if (r.score < 0) return refuse("it is damaged (score)");
    if (r.startPhase < 0 || r.startPhase > (int)gp::Engine::FramePhase::Between) return refuse("it is damaged (start)");
    if (!std::isfinite(r.startTime) || r.startTime < 0 || !std::isfinite(r.carried) || r.carried < 0 ||
        r.carried > 1 || !std::isfinite(r.playTime) ||
        !(r.startDt >= 0 && r.startDt <= 3600))
        return refuse("it is damaged (its start)");
    // The count comes from the file, so it is bounded before memory is reserved for it.
    if (frames > Replay::kMaxFrames) return refuse("it is damaged (too many frames)");
    r.frames.reserve(frames);
    float prevDt = 0;
    int64_t prevTicks = 0, px = 0, py = 0;
    while (r.frames.size() < frames && !in.bad) {
        uint64_t tag = in.varint();
        uint64_t n = tag >> 2;
        if (in.bad) break;
        if ((tag & 3) == kRepeat) {
            // The encoder writes no empty run, and a run longer than the frames still owed would
            // overshoot the announced total.
            if (n == 0 || n > frames - r.frames.size()) return refuse("it is damaged (a run of frames)");
            if (r.frames.empty()) return refuse("it is damaged (a run of frames comes first)");
            // With prevDt at 1/60 and n at 5, this appends five frames of 1/60 without events.
            r.frames.resize(r.frames.size() + n, Replay::Frame{prevDt, {}});
            continue;
        }
        if (n > Replay::kMaxEventsPerFrame) return refuse("it is damaged (too many events in a frame)");
        Replay::Frame f;
        if ((tag & 3) == kSameTime) {
            if (r.frames.empty()) return refuse("it is damaged (the first frame has no time)");
            f.dt = prevDt;
        } else if ((tag & 3) == kTicks) {
            int64_t d = in.zigzag();
            // Bounds the step before it is added, so the sum cannot overflow; the resulting time
            // is tested again below.
            if (d > 36000000 || d < -36000000) return refuse("it is damaged (a frame time)");
            prevTicks += d;
            f.dt = gp::frameTimeOfTicks(prevTicks);
        } else {
            f.dt = in.f32();
        }
        if (!(f.dt >= 0 && f.dt <= 3600)) return refuse("it is damaged (a frame time)");
        prevDt = f.dt;
        for (uint64_t i = 0; i < n && !in.bad; ++i) {
            Event ev{};
            uint64_t kind = in.varint();
            // FocusLost is the highest kind accepted, and the test comes before the number is cast
            // to the enum.
            if (kind > (uint64_t)Event::FocusLost) return refuse("it is damaged (an event of no known kind)");
            ev.kind = (Event::Kind)kind;
            if (isPointer(ev.kind)) {
                uint8_t form = in.byte();
                if (form == 0) {
                    px += in.zigzag();
                    py += in.zigzag();
                    // Up to 2^24 = 16777216 a float holds each whole number, so the cast in ofGrid
                    // loses nothing.
                    if (std::llabs(px) > (1 << 24) || std::llabs(py) > (1 << 24))
                        return refuse("it is damaged (a position)");
                    ev.p = {ofGrid(px), ofGrid(py)};
                } else if (form == 1) {
                    ev.p.x = in.f32();
                    ev.p.y = in.f32();
                    if (!std::isfinite(ev.p.x) || !std::isfinite(ev.p.y)) return refuse("it is damaged (a position)");
                } else {
                    return refuse("it is damaged (a position)");
                }
                if (ev.kind == Event::Wheel) {
                    ev.f = in.f32();
                    if (!std::isfinite(ev.f)) return refuse("it is damaged (a wheel turn)");
                }
            } else if (ev.kind == Event::Text || ev.kind == Event::Edit) {
                ev.s = in.str();
                if (ev.kind == Event::Edit) ev.i = (int)std::clamp<int64_t>(in.zigzag(), -1000000, 1000000);
            }
            f.events.push_back(std::move(ev));
        }
        r.frames.push_back(std::move(f));
    }
    if (in.bad) return refuse(in.why);
    // Bytes left over mean that the counts and the content disagree, even though the checksum
    // matched.
    if (in.pos != in.in.size()) return refuse("it is damaged (bytes after its frames)");
    for (auto& p : r.pauses)
        if (p.frame >= r.frames.size()) return refuse("it is damaged (a pause after its last frame)");
    return r;
}

// Refuses a replay whose version or build differs from the running game. The build identities are
// compared whole and shortened to 16 characters only for the message.
bool madeByThisBuild(const Replay& r, std::string& error) {
    if (r.gameVersion != gp::kVersion) {
        error = "this replay was recorded by Grimpaw " + r.gameVersion + "; this is Grimpaw " + gp::kVersion +
                ", which cannot re-simulate it";
        return false;
    }
    if (r.build != gp::buildIdentity()) {
        error = "this replay was recorded by another build of Grimpaw " + r.gameVersion + " (build " +
                r.build.substr(0, 16) + ", this is " + gp::buildIdentity().substr(0, 16) +
                "); only the build that recorded a replay re-simulates it exactly";
        return false;
    }
    return true;
}

std::optional<Replay> readReplayFile(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the replay '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    // One byte more than the limit, so a file that is too big arrives too long and decodeReplay
    // refuses it for its size.
    bytes.resize(Replay::kMaxBytes + 1);
    f.read(bytes.data(), (std::streamsize)bytes.size());
    bytes.resize((size_t)f.gcount());
    return decodeReplay(bytes, error);
}

// Writes a temporary file beside the target and renames it at the end, so a write that fails
// halfway leaves an existing file at path as it was.
bool writeReplayFile(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), (std::streamsize)bytes.size());
        // Pushes the buffered bytes out, so that a full disk shows in the stream state tested
        // next. A failed open shows there too.
        f.flush();
        if (!f) {
            gp::E().log.error("replay: cannot write " + tmp);
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The inner block has ended, so the stream is closed before the file is renamed.
    fs::rename(tmp, path, ec);
    if (ec) {
        gp::E().log.error("replay: cannot write " + path + ": " + ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- recording

Replays& Replays::get() {
    static Replays r;
    return r;
}

void replayRunStarting(int mode, int sub) { Replays::get().runStarting(gp::E(), mode, sub); }

// Opens a recording by noting the state a re-simulation has to restore, then hooks the input layer
// so that onFrameInput gets each frame. While a replay plays it only reseeds.
void Replays::runStarting(gp::Engine& e, int mode, int sub) {
    if (playing_) {
        // Re-simulating: the run takes the recorded seed (the driver set the clock and physics).
        e.random.reseed(playing_->seed);
        return;
    }
    // Drops a recording still open from an earlier run that never reached its results.
    stop(e);
    cur_ = Replay{};
    cur_.gameVersion = gp::kVersion;
    cur_.build = gp::buildIdentity();
    cur_.mode = mode;
    cur_.sub = sub;
    // The seed is drawn from the generator and put straight back into it, so the run's random
    // sequence follows from this one stored number.
    cur_.seed = e.random.gen()();
    e.random.reseed(cur_.seed);
    cur_.startTime = e.clock.time;
    cur_.carried = e.physics->carriedTime();
    cur_.startPhase = (int)e.phase();
    cur_.startDt = e.clock.dt;
    GameManager* gm = GameManager::Instance();
    // Kept as a serial because the scene may be replaced while the recording runs; onFrameInput
    // looks the panel up again each time.
    runPanel_ = gm && gm->Game_mode_ ? gm->Game_mode_->serial() : 0;
    recording_ = true;
    firstFrame_ = true;
    wasPaused_ = e.paused();
    e.input->onFrameInput = [this, &e](float dt, const std::vector<Event>& evs) { onFrameInput(e, dt, evs); };
}

// Ends the recording and unhooks the input. It leaves cur_ as it is, which finish needs to build
// the replay after calling this.
void Replays::stop(gp::Engine& e) {
    if (!recording_) return;
    recording_ = false;
    e.input->onFrameInput = nullptr;
}

// Notes a pause change, then drops the run if its panel is gone, finishes it if the panel is
// inactive, or appends the frame. The frame that finds the panel inactive is not appended, so the
// last one recorded is the frame that ended the run.
void Replays::onFrameInput(gp::Engine& e, float dt, const std::vector<Event>& events) {
    if (!recording_) return;
    // The pause as the frame before this one left it (a change comes from that frame's input).
    if (e.paused() != wasPaused_ && !cur_.frames.empty())
        cur_.pauses.push_back({(uint32_t)(cur_.frames.size() - 1), e.paused()});
    wasPaused_ = e.paused();
    gp::GameObject* run = e.liveObject(runPanel_);
    if (!run) {
        // The scene was replaced before the run had its results (back to the title): no replay.
        stop(e);
        return;
    }
    if (!run->activeSelf()) {
        // The run handed over to its results in the frame before this one.
        finish(e);
        return;
    }
    // The panels are read at the first frame input after the start; ReplayDriver::start sets them
    // at the matching point.
    if (firstFrame_) {
        firstFrame_ = false;
        if (gp::Scene* sc = e.activeScene())
            for (auto& r : sc->roots)
                if (r->activeSelf()) cur_.shownPanels.push_back(r->name);
    }
    if (cur_.frames.size() >= Replay::kMaxFrames) {
        e.log.error("replay: the run is longer than a replay can hold; it is not recorded");
        stop(e);
        return;
    }
    Replay::Frame f;
    f.dt = dt;
    // Events beyond the limit are dropped, because decodeReplay refuses a frame that holds more.
    f.events.assign(events.begin(), events.begin() + (long)std::min<size_t>(events.size(), Replay::kMaxEventsPerFrame));
    cur_.frames.push_back(std::move(f));
}

uint64_t runStateDigest(const gp::GameObject* run) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    std::vector<const gp::GameObject*> stack{run};
    while (!stack.empty()) {
        const gp::GameObject* o = stack.back();
        stack.pop_back();
        if (!o || o->destroyed() || !o->activeSelf()) continue;
        mix(o->name.data(), o->name.size());
        mix(&o->t.pos, sizeof o->t.pos);
        mix(&o->t.scale, sizeof o->t.scale);
        // Pushed backwards so that the stack yields the children in their own order; the hash
        // depends on that order.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return h;
}

void Replays::finish(gp::Engine& e) {
    stop(e);
    cur_.endState = runStateDigest(e.liveObject(runPanel_));
    if (GameManager* gm = GameManager::Instance()) {
        cur_.score = gm->Score;
        cur_.playTime = gm->play_time;
    }
    // Encoded before cur_ is moved away. The save and the file in dir both take these bytes.
    lastBytes_ = encodeReplay(cur_);
    last_ = std::move(cur_);
    cur_ = Replay{};
    if (!dir.empty()) {
        // Numbered after the files already there, so an earlier session's replays stay.
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::path path;
        // Counts up until no file name in the folder begins with the number: with run001- and
        // run002- present, the next run becomes run003-.
        for (int n = written_ + 1;; ++n) {
            char name[96];
            std::snprintf(name, sizeof name, "run%03d-mode%d-score%d.replay", n, last_->mode, last_->score);
            path = fs::path(dir) / name;
            bool taken = false;
            for (auto& f : fs::directory_iterator(dir, ec))
                taken = taken || f.path().filename().string().rfind(std::string(name).substr(0, 7), 0) == 0;
            if (!taken) {
                // The number itself is claimed only after a successful write, so a failed one
                // leaves it free for the next run.
                written_ = n - 1;
                break;
            }
        }
        if (writeReplayFile(path.string(), lastBytes_)) ++written_;
    }
}

// ---------------------------------------------------------------- re-simulation

ReplayDriver::ReplayDriver(Replay r, bool realSpeed, bool showTaps)
    : r_(std::move(r)), realSpeed_(realSpeed), showTaps_(showTaps) {
    // Hands out the address of the driver's own copy, so the driver has to stay where it is in
    // memory until its destructor withdraws it.
    Replays::get().setPlaying(&r_);
}

ReplayDriver::~ReplayDriver() {
    // Another driver may have registered its replay since, and that one must stay.
    if (Replays::get().playing() == &r_) Replays::get().setPlaying(nullptr);
}

void ReplayDriver::fail(const std::string& msg) {
    // The first failure is kept, as later ones follow from it.
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    error_ = msg;
}

// The run starts as the recorded one did: on a fresh main scene, with the clock, the physics'
// carried-over time and the panels on show as they were, the rest of its first frame run from
// where the recorded run started in it.
void ReplayDriver::start(gp::Engine& e) {
    GameManager* gm = GameManager::Instance();
    gp::Scene* sc = e.activeScene();
    if (!gm || !gm->Game_mode_ || !sc) return fail("the main scene has no run panel");
    // Set before the panel is activated, because the activation starts the run.
    gm->mode = r_.mode;
    gm->sub = r_.sub;
    gm->Score = 0;
    runPanel_ = gm->Game_mode_->serial();
    e.input->discardQueued();
    e.clock.time = r_.startTime;
    e.clock.dt = r_.startDt;
    e.physics->setCarriedTime(r_.carried);
    gm->Game_mode_->SetActive(true);  // the run starts: replayRunStarting takes the seed
    if (gp::GameObject* hud = gm->Game_mode_->find("Hud")) hud->SetActive(true);
    auto phase = (gp::Engine::FramePhase)r_.startPhase;
    // The phases up to the recorded one were already over when the run started: a start in phase 2
    // goes on with phase 3. For Between nothing more is run.
    if (phase != gp::Engine::FramePhase::Between)
        e.finishFrameFrom((gp::Engine::FramePhase)((int)phase + 1));
    // Comes after the rest of that frame, because the recorder read the panels at the first frame
    // input that followed it. Roots are matched by name.
    for (auto& root : sc->roots) {
        if (root.get() == gm->Game_mode_) continue;
        bool shown = std::find(r_.shownPanels.begin(), r_.shownPanels.end(), root->name) != r_.shownPanels.end();
        if (root->activeSelf() != shown) root->SetActive(shown);
    }
    wasPaused_ = e.paused();
    state_ = State::Playing;
    if (onStarted) onStarted(e);
}

// As the recorder notes them: the pause as the frame before left it.
void ReplayDriver::notePause(gp::Engine& e) {
    // next_ - 1 is the frame handed out last, the same index the recorder takes from frames.size()
    // - 1, so check can compare the two lists entry by entry.
    if (e.paused() != wasPaused_ && next_ > 0) seenPauses_.push_back({(uint32_t)(next_ - 1), e.paused()});
    wasPaused_ = e.paused();
}

void ReplayDriver::markTap(gp::Engine& e, gp::Vec2 p) {
    gp::GameObject* o = e.CreateObject("ReplayTap");
    o->t.pos = {p.x, p.y, 0};
    o->t.size = {56, 56};
    auto* img = o->add<gp::Image>();
    img->sprite = gp::SpriteRef{"score_piece"};
    img->color = gp::Color::rgba8(255, 255, 255, 170);
    e.Destroy(o, kTapMarkSeconds);
}

// After the last recorded frame the run must have handed over to its results in exactly that
// frame, with the pauses as recorded: anything else means the replay was changed, or the build
// steps differently.
void ReplayDriver::check(gp::Engine& e) {
    // A pause changed by the last recorded frame has not been noted yet. The recorder notes it
    // before it finishes, so the lists match only if this comes first.
    notePause(e);
    gp::GameObject* run = e.liveObject(runPanel_);
    GameManager* gm = GameManager::Instance();
    bool ended = run && !run->activeSelf();
    bool samePauses = seenPauses_.size() == r_.pauses.size();
    for (size_t i = 0; samePauses && i < seenPauses_.size(); ++i)
        samePauses = seenPauses_[i].frame == r_.pauses[i].frame && seenPauses_[i].on == r_.pauses[i].on;
    if (!ended || !gm) return fail("the run does not end where the replay ends: the replay was changed");
    if (!samePauses) return fail("the run pauses differently from the replay: the replay was changed");
    if (runStateDigest(run) != r_.endState)
        return fail("the run ends differently from the replay (its pieces stand elsewhere): the replay was changed");
    if (gm->Score != r_.score || gm->mode != r_.mode)
        return fail("the run re-simulates to mode " + std::to_string(gm->mode) + ", score " + std::to_string(gm->Score) +
                    ", and the replay says mode " + std::to_string(r_.mode) + ", score " + std::to_string(r_.score) +
                    ": the replay was changed");
    state_ = State::Finished;
    if (onFinished) onFinished(e);
}

// Returns the time of the next frame and injects its recorded events. The first calls warm up the
// scene; then one call runs start and goes straight on to recorded frame 0. Once the recorded
// frames are used up, check decides between Finished and Failed.
float ReplayDriver::nextFrame(gp::Engine& e) {
    if (realSpeed_) {
        // Paced to the wall clock: a frame is due once the game time before it has passed.
        using clock = std::chrono::steady_clock;
        double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
        // A negative wallStart_ means that the pacing has not begun.
        if (wallStart_ < 0) wallStart_ = now;
        // Started at 100.0 s with 2.0 s of game time handed out, a call at 101.9 s waits 0.1 s.
        // One call sleeps at most 0.25 s.
        double wait = wallStart_ + gameDone_ - now;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.25)));
        else if (wait < -0.25) wallStart_ = now - gameDone_;  // fell behind (a stall): carry on from here
    }
    e.input->discardQueued();  // only the recorded input reaches the game
    switch (state_) {
        case State::WarmingUp:
            if (++warmFrames_ <= kWarmUpFrames) {
                gameDone_ += kAfterRunStep;
                return kAfterRunStep;
            }
            start(e);
            if (state_ != State::Playing) return kAfterRunStep;
            [[fallthrough]];
        case State::Playing: {
            // The recorder finishes at the frame input after its last frame, so the outcome is
            // checked at the same moment here.
            if (next_ >= r_.frames.size()) {
                check(e);
                return kAfterRunStep;
            }
            if (gp::GameObject* run = e.liveObject(runPanel_); !run || !run->activeSelf()) {
                fail("the run ends before the replay does: the replay was changed");
                return kAfterRunStep;
            }
            notePause(e);
            const Replay::Frame& f = r_.frames[next_++];
            for (const Event& ev : f.events) {
                if (ev.kind == Event::Down) {
                    if (onPress) onPress(e, ev.p);
                    if (showTaps_) markTap(e, ev.p);
                }
                e.input->inject(ev);
            }
            // A paused frame takes no time; while watching it still shows for a moment.
            gameDone_ += f.dt > 0 ? f.dt : kAfterRunStep;
            return f.dt;
        }
        case State::Finished:
        case State::Failed:
            gameDone_ += kAfterRunStep;
            return kAfterRunStep;
    }
    return kAfterRunStep;
}

// ---------------------------------------------------------------- best runs

std::string toBase64(std::string_view in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    // "AB" fills 24 bits as 0x414200, which splits into 16, 20, 8 and an empty digit and gives
    // "QUI=".
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = (uint32_t)(unsigned char)in[i] << 16;
        if (i + 1 < in.size()) v |= (uint32_t)(unsigned char)in[i + 1] << 8;
        if (i + 2 < in.size()) v |= (unsigned char)in[i + 2];
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (in.size() % 4) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        int pad = (in[i + 3] == '=') + (in[i + 2] == '=' && in[i + 3] == '=');
        // Padding may only close the last group.
        if (pad && i + 4 != in.size()) return std::nullopt;
        // A pad counts as digit 0 to keep the 24-bit layout; the bytes it stands for are not
        // written below.
        int a = val(in[i]), b = val(in[i + 1]), c = pad >= 2 ? 0 : val(in[i + 2]), d = pad >= 1 ? 0 : val(in[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0) return std::nullopt;
        uint32_t v = (uint32_t)a << 18 | (uint32_t)b << 12 | (uint32_t)c << 6 | (uint32_t)d;
        out += (char)(v >> 16);
        if (pad < 2) out += (char)(v >> 8);
        if (pad < 1) out += (char)v;
    }
    return out;
}

void keepBestRun(gp::Store& store, int mode, int score) {
    Replays& rp = Replays::get();
    // A playback re-simulates a run with a score of its own, which must not replace the player's
    // kept run.
    if (rp.playing() || mode < 0 || mode > 3) return;
    const auto& last = rp.lastRun();
    if (!last || last->mode != mode || last->score != score) return;
    std::string text = toBase64(rp.lastRunBytes());
    // The limit of 262144 characters is 196608 bytes of replay. Beyond it the key keeps what it
    // held before.
    if (text.size() > kReplayTextMaxChars) {
        gp::E().log.error("replay: the best run of mode " + std::to_string(mode) + " is too long to keep");
        return;
    }
    store.SetString(kBestRunKeys[mode], text);
}

std::string bestRunText(const gp::Store& store, int mode) {
    if (mode < 0 || mode > 3) return {};
    std::string text = store.GetString(kBestRunKeys[mode], "");
    return text.size() <= kReplayTextMaxChars ? text : std::string();
}

std::optional<Replay> bestRun(const gp::Store& store, int mode) {
    std::string text = bestRunText(store, mode);
    if (text.empty()) return std::nullopt;
    auto bytes = fromBase64(text);
    std::string error;
    auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
    if (r && !madeByThisBuild(*r, error)) r.reset();
    if (!r || r->mode != mode) return std::nullopt;
    return r;
}

std::string bestRunTextFor(const gp::Store& store, const std::string& className, long long score) {
    for (int m = 0; m < 4; ++m) {
        // Modes count from 0 and classes from 1, so "HighScore3" reads mode 2.
        if (className != "HighScore" + std::to_string(m + 1)) continue;
        std::string text = bestRunText(store, m);
        auto bytes = text.empty() ? std::nullopt : fromBase64(text);
        std::string error;
        auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
        return r && r->mode == m && r->score == score ? text : std::string();
    }
    return {};
}

// ---------------------------------------------------------------- watching in the game

namespace {
// One playback inside the game. The frame source's closure owns it, so it goes, driver included,
// with the last copy of that closure.
struct Watching {
    std::shared_ptr<ReplayDriver> driver;
    bool over = false;
};
// Does not own the playback. While it is set, watchReplay refuses to start another.
Watching* gWatching = nullptr;
}  // namespace

bool watchingReplay() { return gWatching != nullptr; }

// Sets up the playback and returns; the frames then come through e.frameSource. False means that
// nothing was started and the reason was logged.
bool watchReplay(gp::Engine& e, const Replay& r) {
    std::string error;
    if (gWatching || !madeByThisBuild(r, error)) {
        e.log.error(gWatching ? "replay: a playback is already on" : "replay: " + error);
        return false;
    }
    auto w = std::make_shared<Watching>();
    gWatching = w.get();
    w->driver = std::make_shared<ReplayDriver>(r, !e.headless, true);
    // As the run hands over to its results the playback ends: the main scene starts afresh
    // before the results could file or send anything.
    Watching* raw = w.get();
    // A raw pointer, because w owns the driver: a shared pointer held by the driver's own callback
    // would keep both alive for good.
    w->driver->onFinished = [raw](gp::Engine&) { raw->over = true; };
    e.loadScene("Game");
    // The frame loop calls a copy of the frame source, so it may let go of itself here.
    e.frameSource = [w](gp::Engine& en) -> float {
        float dt = w->driver->nextFrame(en);
        bool failed = w->driver->state() == ReplayDriver::State::Failed;
        if (!w->over && !failed) return dt;
        if (failed) en.log.error("replay: the playback stopped: " + w->driver->error());
        en.input->discardQueued();
        // gWatching is cleared only after this, so watchingReplay() still answers true while the
        // scene loads.
        en.loadSceneNow("Game");
        gWatching = nullptr;
        en.frameSource = nullptr;
        return dt;
    };
    return true;
}

void ReplayWatch::bind(gp::Binder& b) { b.value("mode", mode); }

// Answers the name "Watch" itself and leaves other names to Component::call.
bool ReplayWatch::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"Watch", [&](const gp::Arg&) { Watch(); }}}) || Component::call(m, a);
}

void ReplayWatch::Watch() {
    auto& e = gp::E();
    if (recordId.empty()) {
        if (auto r = bestRun(*e.store, mode)) watchReplay(e, *r);
        return;
    }
    // A listed record's run comes from the board; the view may be gone when it arrives.
    uint64_t self = serial();
    // Copied, since the component may no longer exist when the callback runs.
    int m = mode;
    FetchRun("HighScore" + std::to_string(mode + 1), recordId, [self, m](bool ok, const std::string& text) {
        auto& en = gp::E();
        if (!ok || !en.liveComponent(self)) return;
        auto bytes = text.size() <= kReplayTextMaxChars ? fromBase64(text) : std::nullopt;
        std::string error;
        // The build is not tested here; watchReplay does that and logs a mismatch.
        auto r = bytes ? decodeReplay(*bytes, error) : std::nullopt;
        if (!r || r->mode != m) {
            // error is empty when the text was too long or not base64, or when the replay decoded
            // but belongs to another mode.
            en.log.error("replay: the board's run cannot be played: " + (error.empty() ? std::string("not a run of this mode") : error));
            return;
        }
        watchReplay(en, *r);
    });
}

// Takes the same language number as GameManager's sub; 1 and numbers without a text of their own
// give the English caption.
const char* ReplayWatch::caption(int sub) {
    switch (sub) {
        case 0: return "再生";
        case 2: return "觀看";
        case 3: return "观看";
        case 4: return "보기";
        default: return "Watch";
    }
}

void registerReplayComponents() { gp::registerComponentClass<ReplayWatch>(); }

}  // namespace grimpaw
