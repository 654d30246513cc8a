// The replay file: its writer and its reader (every field checked, every count bounded), and the
// files on disk.
#include "replay/replay_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/app.h"
#include "platform/core/build_id.h"
#include "platform/core/fnv1a.h"
#include "platform/storage/files.h"
#include "state/language.h"
#include "state/modes.h"

namespace grimpaw {

namespace fs = std::filesystem;
using Event = gp::Input::Event;

namespace {

// Four bytes without a terminating zero, so both the write and the compare pass the length 4
// themselves.
constexpr char kMagic[4] = {'G', 'P', 'R', 'P'};

// ---- writing ----

struct Writer {
    // The bytes so far. encodeReplay hashes this buffer before it appends the checksum, and
    // canonicalPlay empties it each time it hands a piece on.
    std::string out;
    void byte(uint8_t b) { out.push_back((char)b); }
    // Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes
    // 0xAC 0x02. Values below 128 take one byte, which is why frames, pauses and positions are
    // stored as small differences.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte((uint8_t)(v | 0x80));
            v >>= 7;
        }
        byte((uint8_t)v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short as well: 0, -1,
    // 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
    void zigzag(int64_t v) { varint(((uint64_t)v << 1) ^ (uint64_t)(v >> 63)); }
    // Built with shifts, lowest byte first, so the file does not depend on the byte order of the
    // machine.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte((uint8_t)(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) byte((uint8_t)(v >> (8 * i)));
    }
    // The bits are copied rather than the value converted, so the reader gets back exactly the
    // float that was written.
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
    // Length in bytes, then the bytes, with no terminator. Nothing is cut here, and Reader::str
    // refuses a text over kMaxText.
    void str(std::string_view s) {
        varint(s.size());
        out.append(s);
    }
};

// ---- reading ----

struct Reader {
    // A view, not a copy: the bytes have to outlive the reader.
    std::string_view in;
    size_t pos = 0;
    // Stays set once set. Reads may go on after it, but what they return means nothing, so callers
    // can read several fields in a row and test this once before using them.
    bool bad = false;
    std::string why;
    // Keeps the first reason; later failures are mostly consequences of it.
    bool fail(const char* w) {
        if (!bad) why = w;
        bad = true;
        return false;
    }
    // At the end it gives 0 and leaves pos alone, so pos never goes beyond in.size(). Reader::str
    // relies on that for its subtraction.
    uint8_t byte() {
        if (pos >= in.size()) {
            fail("it is truncated");
            return 0;
        }
        return (uint8_t)in[pos++];
    }
    // Takes ten bytes at most, at shifts 0 to 63. If the tenth still announces another, the number
    // is refused, so a stretch of bytes with the high bit set cannot keep the loop going.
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
    // Undoes Writer::zigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
    int64_t zigzag() {
        uint64_t v = varint();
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
        // Compared with what is left instead of testing pos + n, which could wrap around for a
        // huge n. Both tests come before the copy, so a false length allocates nothing.
        if (n > Replay::kMaxText || n > in.size() - pos) {
            fail(n > Replay::kMaxText ? "it is damaged (a text is too long)" : "it is truncated");
            return {};
        }
        std::string s(in.substr(pos, n));
        pos += n;
        return s;
    }
};

// Positions stored as grid steps are within this many steps of 0 (far off the canvas); others
// are stored as their bits.
constexpr int64_t kMaxGridSteps = int64_t{1} << 24;

// True if v is a whole number of grid steps within the limit. NaN fails the first test and
// infinity the second. Up to 2^24 a float holds every whole number exactly, so the step count
// itself is not rounded.
bool onGrid(float v) {
    float k = v * gp::Input::kPointerGrid;
    return std::round(k) == k && std::fabs(k) <= (float)kMaxGridSteps;
}
// A position of -0 becomes step 0 and is read back as +0; canonicalPlay writes the two alike.
int64_t gridOf(float v) { return (int64_t)std::llround(v * gp::Input::kPointerGrid); }
float ofGrid(int64_t k) { return (float)k / gp::Input::kPointerGrid; }

// Decides which events carry a position in the stream. encodeReplay, decodeReplay and
// canonicalPlay all branch on it, so changing the set changes both the file format and the
// canonical bytes.
bool isPointer(Event::Kind k) { return k == Event::Down || k == Event::Up || k == Event::Move || k == Event::Wheel; }

// Frame records. A tag's low two bits say what follows; the rest is a count.
enum Tag : uint64_t {
    // Five such frames are the single number 5 << 2 | 0 = 20, while a frame with a new tick time
    // and two events starts with 2 << 2 | 1 = 9.
    kRepeat = 0,    // count: frames of the previous frame time and no events
    kTicks = 1,     // a new frame time in whole ticks (change from the previous, zigzag); count: events
    kSameTime = 2,  // the previous frame time; count: events
    kRawTime = 3,   // a new frame time as its float's bits; count: events
};

// A frame time that is a whole number of ticks is stored as that number.
std::optional<int64_t> ticksOf(float dt) {
    // Written as !(dt >= 0) so that NaN is turned away too; it then goes out as raw bits.
    if (!(dt >= 0) || dt > 3600) return std::nullopt;
    long long k = std::llround((double)dt * gp::kFrameTicksPerSecond);
    // Ticks are used only if they turn back into the very same float. A time that is merely close
    // to a tick would otherwise come back slightly changed, and the re-simulation would step
    // differently.
    if (gp::frameTimeOfTicks(k) != dt) return std::nullopt;
    return k;
}

// Compares bits, not values: 0 and -0 differ here although == calls them equal, and a NaN matches
// its own copy. A repeated frame time is thus the same in every bit.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong form, no surrogate, no
// code point above U+10FFFF.
bool validUtf8(std::string_view s) {
    // No increment here: i moves on by the length of the whole sequence at the end of the body.
    for (size_t i = 0; i < s.size();) {
        auto c = (unsigned char)s[i];
        // The first byte gives the length. Stray continuation bytes, 0xC0 and 0xC1 (which could
        // only start overlong forms) and anything above 0xF4 get 0 and are refused.
        size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        // Four lead bytes allow only part of the continuation range in second place. E0 A0 starts
        // at U+0800, the first code point that needs three bytes; ED 9F ends just below the
        // surrogates; F0 90 starts at U+10000; F4 8F ends at U+10FFFF.
        auto c1 = (unsigned char)(len > 1 ? s[i + 1] : 0);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            return false;
        i += len;
    }
    return true;
}

// An empty ticket passes. The cast inside the loop is needed because isalnum is undefined for
// negative values, which a plain char above 0x7F may have.
bool validTicket(std::string_view t) {
    if (t.size() > Replay::kMaxTicket) return false;
    for (char c : t)
        if (!std::isalnum((unsigned char)c) && c != '_' && c != '-') return false;
    return true;
}

// The seconds, frames and events a replay holds as it is read, against the bounds of its score
// (RunBounds): a refusal the moment one is passed, so nothing past it is built.
class RunCost {
public:
    // The state before the first change is the opposite of that change: a list that starts with a
    // resume belongs to a run that started paused. With no changes the run counts as not paused
    // throughout.
    RunCost(int score, const std::vector<Replay::PauseChange>& pauses)
        : maxSeconds_(RunBounds::maxSeconds(score)),
          maxFramesWithTime_(RunBounds::maxFramesWithTime(maxSeconds_)),
          maxStill_(RunBounds::maxStillFrames(maxFramesWithTime_, pauses.size())),
          maxEvents_(RunBounds::maxEvents(score)),
          pauses_(pauses),
          paused_(!pauses.empty() && !pauses.front().on) {}

    // `n` frames of `dt` from frame `first` on; nullptr, or why they are too many.
    const char* frames(uint64_t first, uint64_t n, float dt) {
        // The frame count is held against the seconds reached so far, not those the score allows,
        // so a long row of tiny frames is refused early. A frame that takes time also ends the
        // current row of still frames.
        if (dt > 0) {
            framesWithTime_ += n;
            seconds_ += (double)n * dt;
            stillRun_ = 0;
            if (seconds_ > maxSeconds_) return "it is longer than a run of its score can last";
            if (framesWithTime_ > RunBounds::maxFramesWithTime(seconds_))
                return "it has more frames than its seconds can have";
            return nullptr;
        }
        // Frames of no time, in stretches of one pause state: a change noted at frame p holds
        // from frame p + 1 on.
        for (uint64_t i = first, end = first + n; i < end;) {
            while (next_ < pauses_.size() && pauses_[next_].frame < i) paused_ = pauses_[next_++].on;
            // The stretch runs up to and including the frame of the next change. With a change at
            // frame 9, frames 5 to 14 split into 5 to 9 in the old state and 10 to 14 in the new.
            // The loop above has consumed every change before i, so each round moves on by at
            // least one frame.
            uint64_t to = next_ < pauses_.size() ? std::min<uint64_t>(end, (uint64_t)pauses_[next_].frame + 1) : end;
            uint64_t m = to - i;
            if (paused_) {
                pausedFrames_ += m;
                if (pausedFrames_ > RunBounds::maxPausedFrames()) return "it has more paused frames than a run can have";
            } else {
                // Two limits apply: one for an unbroken row and one for the whole replay. Paused
                // frames count towards neither, but they do not end a row either.
                still_ += m;
                stillRun_ += m;
                if (stillRun_ > RunBounds::kMaxStillRun || still_ > maxStill_)
                    return "it has more frames of no time than a run can have";
            }
            i = to;
        }
        return nullptr;
    }
    // Called with a frame's event count before its events are read, so the refusal comes before
    // they take any memory.
    const char* events(uint64_t n) {
        events_ += n;
        return events_ > maxEvents_ ? "it has more input than a run can have" : nullptr;
    }
    // Once every frame is read: the frames of no time against the frames that took time.
    const char* end() const {
        // The running test could only use maxStill_, derived from the most timed frames the score
        // permits. Now the real number is known, so the limit is worked out again from it and may
        // be lower.
        return still_ > RunBounds::maxStillFrames(framesWithTime_, pauses_.size())
                   ? "it has more frames of no time than a run can have"
                   : nullptr;
    }

private:
    // Has to stay declared ahead of the limits below: members are initialised in declaration
    // order, and maxFramesWithTime_ is computed from this one and maxStill_ from that.
    double maxSeconds_;
    uint64_t maxFramesWithTime_, maxStill_, maxEvents_;
    // Refers to the replay's own list, which must be complete before the RunCost is built and stay
    // unchanged while it is in use.
    const std::vector<Replay::PauseChange>& pauses_;
    bool paused_;
    size_t next_ = 0;
    double seconds_ = 0;
    uint64_t framesWithTime_ = 0, stillRun_ = 0, events_ = 0;
    uint64_t pausedFrames_ = 0, still_ = 0;  // frames of no time paused, and not
};

}  // namespace

// Rises with the score up to a fixed cap; a negative score counts as 0. The limits on timed
// frames, pauses and events build on this, so changing it moves them too.
double RunBounds::maxSeconds(int score) {
    return std::min(kMaxSeconds, kBaseSeconds + kSecondsPerPoint * std::max(0, score));
}
uint64_t RunBounds::maxFramesWithTime(double seconds) { return (uint64_t)(kTopFrameRate * seconds) + kFrameSlack; }
uint64_t RunBounds::maxPausedFrames() { return (uint64_t)(kTopFrameRate * kMaxPausedSeconds); }
// Each pause change permits one more still frame on top of the share and the slack.
uint64_t RunBounds::maxStillFrames(uint64_t framesWithTime, uint64_t pauses) {
    return framesWithTime / kStillShare + kStillSlack + pauses;
}
uint64_t RunBounds::maxPauses(int score) { return (uint64_t)(kPausesPerSecond * maxSeconds(score)) + kPauseSlack; }
uint64_t RunBounds::maxEvents(int score) { return (uint64_t)(kEventsPerSecond * maxSeconds(score)) + kEventSlack; }
// Adds up the three kinds of frame: timed, still and paused. decodeReplay uses it as a first check
// on the claimed count, and RunCost then checks each kind by itself.
uint64_t RunBounds::maxFrames(int score) {
    uint64_t timed = maxFramesWithTime(maxSeconds(score));
    return timed + maxStillFrames(timed, maxPauses(score)) + maxPausedFrames();
}
uint64_t RunBounds::maxFramesOfAnyRun() { return maxFrames(INT32_MAX); }

uint64_t replayChecksum(std::string_view bytes) { return gp::fnv1a(bytes); }
// The limit is in bytes, not characters, and an empty name is valid.
bool validReplayName(std::string_view name) { return name.size() <= Replay::kMaxText && validUtf8(name); }
bool validReplayTicket(std::string_view ticket) { return validTicket(ticket); }

// Summed in double, so that many small float times do not pile up rounding error. Paused frames
// add nothing.
double Replay::seconds() const {
    double s = 0;
    for (auto& f : frames) s += f.dt;
    return s;
}

// Nothing in the stream names a field, so decodeReplay must read in exactly this order and with
// the same encodings. A change to either needs a new kFormat, or existing files would be read as
// something else.
std::string encodeReplay(const Replay& r) {
    Writer w;
    w.out.append(kMagic, 4);
    w.varint(Replay::kFormat);
    w.str(r.gameVersion);
    w.str(r.sources);
    w.varint((uint64_t)r.mode);
    w.varint((uint64_t)r.language);
    w.u64(r.seed);
    w.f64(r.startTime);
    w.f32(r.carriedTime);
    w.varint((uint64_t)r.startPhase);
    w.f32(r.startDt);
    w.varint(r.shownPanels.size());
    for (auto& n : r.shownPanels) w.str(n);
    w.str(r.name.substr(0, Replay::kMaxText));
    w.str(r.ticket.substr(0, Replay::kMaxTicket));
    w.byte(r.autoplay ? 1 : 0);
    w.varint((uint64_t)std::max(0, r.score));
    w.f32(r.playTime);
    w.u64(r.endState);
    w.varint(r.pauses.size());
    // Pauses are stored as distances: changes at frames 120 and 300 go out as 120 and 180. This
    // needs the list in ascending order, since the subtraction is unsigned.
    uint32_t lastPause = 0;
    for (auto& p : r.pauses) {
        w.varint(p.frame - lastPause);
        lastPause = p.frame;
        w.byte(p.on ? 1 : 0);
    }
    w.varint(r.frames.size());
    float prevDt = 0;
    // Changes only with a kTicks record. A raw frame time in between leaves it alone, and the
    // decoder has to do the same or later differences would start from the wrong number.
    int64_t prevTicks = 0;
    // Carried across frames and across all pointer kinds. Positions stored as bits do not move it,
    // here or in the decoder.
    int64_t px = 0, py = 0;  // the last pointer position, in grid units
    uint64_t repeats = 0;
    // Has to run before any other record is written, and once after the loop, or the waiting
    // frames would land out of order or be lost. A count of 0 writes nothing, as the decoder
    // refuses an empty repeat.
    auto flushRepeats = [&] {
        if (repeats) w.varint(repeats << 2 | kRepeat);
        repeats = 0;
    };
    for (size_t i = 0; i < r.frames.size(); ++i) {
        const auto& f = r.frames[i];
        // The first frame never counts as the same, so it always carries its own time; the decoder
        // refuses a file that starts with a repeat or a kSameTime record.
        bool same = i > 0 && sameBits(f.dt, prevDt);
        if (same && f.events.empty()) {
            // Three equal frames without events become one kTicks record and one repeat of 2, the
            // number 2 << 2 | 0 = 8.
            ++repeats;
            continue;
        }
        flushRepeats();
        uint64_t n = f.events.size();
        if (same) {
            w.varint(n << 2 | kSameTime);
        } else if (auto k = ticksOf(f.dt)) {
            w.varint(n << 2 | kTicks);
            // Only the change is stored: going from 500 to 505 ticks writes +5, which zigzag makes
            // 10, one byte where the full number would take two.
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
                    // One form byte covers both coordinates, so a single one off the grid sends
                    // both out as bits.
                    w.byte(0);
                    int64_t x = gridOf(ev.p.x), y = gridOf(ev.p.y);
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
                w.str(ev.s.substr(0, Replay::kMaxText));
                if (ev.kind == Event::Edit) w.zigzag(ev.i);
            }
        }
    }
    flushRepeats();
    // The hash is computed before u64 appends anything, so it covers every byte ahead of itself
    // and not its own eight.
    w.u64(gp::fnv1a(w.out));
    return w.out;
}

// Returns the replay, or nullopt with the reason in error, which is left alone on success. Size,
// magic, format and checksum are checked before any other field, and each count is checked before
// memory is taken for it.
std::optional<Replay> decodeReplay(std::string_view bytes, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "this file cannot be re-simulated: " + why;
        return std::nullopt;
    };
    if (bytes.size() > Replay::kMaxBytes) return refuse("it is larger than a replay can be");
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return refuse("it is not a Grimpaw replay");
    // Magic, at least one byte of format and the checksum make 13 bytes. Without this the
    // subtraction of 8 below could wrap around.
    if (bytes.size() < 4 + 1 + 8) return refuse("it is truncated");
    // Leaves the checksum out of view, so the fields cannot run into it and the test for leftover
    // bytes at the end can compare with in.size().
    Reader in{bytes.substr(0, bytes.size() - 8), 0, false, {}};
    in.pos = 4;
    // Read ahead of the checksum test, so a file of another format is reported as that and not as
    // damaged.
    uint64_t format = in.varint();
    if (!in.bad && format < Replay::kFormat)
        return refuse("it was made by an older version of the game (a replay of format " + std::to_string(format) +
                      "; this game reads format " + std::to_string(Replay::kFormat) + ")");
    if (!in.bad && format != Replay::kFormat)
        return refuse("it is a replay of format " + std::to_string(format) + ", and this game reads format " +
                      std::to_string(Replay::kFormat));
    Reader sum{bytes.substr(bytes.size() - 8), 0, false, {}};
    if (sum.u64() != gp::fnv1a(bytes.substr(0, bytes.size() - 8)))
        return refuse("it is damaged or truncated (its checksum does not match)");
    Replay r;
    r.gameVersion = in.str();
    r.sources = in.str();
    uint64_t mode = in.varint(), language = in.varint();
    // Checked while still 64 bits wide: cut to an int, 4294967296 would become 0 and could pass
    // for a real mode. The -1 is left for the validity checks below.
    r.mode = mode > 1000 ? -1 : (int)mode;
    r.language = language > 1000 ? -1 : (int)language;
    r.seed = in.u64();
    r.startTime = in.f64();
    r.carriedTime = in.f32();
    uint64_t phase = in.varint();
    r.startPhase = phase > 1000 ? -1 : (int)phase;
    r.startDt = in.f32();
    uint64_t panels = in.varint();
    if (panels > 256) in.fail("it is damaged (too many panels)");
    for (uint64_t i = 0; i < panels && !in.bad; ++i) r.shownPanels.push_back(in.str());
    r.name = in.str();
    r.ticket = in.str();
    // The raw byte is kept beside the flag so that a value other than 0 or 1 can still be refused
    // below.
    uint8_t autoplay = in.byte();
    r.autoplay = autoplay == 1;
    uint64_t score = in.varint();
    r.score = score > 1000000000 ? -1 : (int)score;
    r.playTime = in.f32();
    r.endState = in.u64();
    // Comes before the checks on values, so a file that breaks off is reported as truncated and
    // not by the zeros the reader returned for its missing fields.
    if (in.bad) return refuse(in.why);
    if (!validMode(r.mode)) return refuse("it is damaged (mode " + std::to_string(mode) + ")");
    if (!validLanguage(r.language)) return refuse("it is damaged (language " + std::to_string(language) + ")");
    if (r.score < 0) return refuse("it is damaged (score)");
    if (r.startPhase < 0 || r.startPhase > (int)gp::Engine::FramePhase::Between) return refuse("it is damaged (start)");
    // NaN needs care: isfinite rules it out for the first two, and the negated range does so for
    // startDt, where a plain startDt < 0 would let it through.
    if (!std::isfinite(r.startTime) || r.startTime < 0 || !std::isfinite(r.carriedTime) || r.carriedTime < 0 ||
        r.carriedTime > 1 || !(r.startDt >= 0 && r.startDt <= 3600))
        return refuse("it is damaged (its start)");
    if (!validReplayName(r.name)) return refuse("it is damaged (its player's name)");
    if (!validTicket(r.ticket)) return refuse("it is damaged (its ticket)");
    if (autoplay > 1) return refuse("it is damaged (who played it)");
    // What the run claims to have come to bounds all the rest (RunBounds).
    if (!(r.playTime >= 0) || r.playTime > RunBounds::maxSeconds(r.score))
        return refuse("it claims more play time than a run of its score can have");
    uint64_t pauses = in.varint();
    if (!in.bad && pauses > RunBounds::maxPauses(r.score))
        return refuse("it has more pauses than a run of its score can have");
    // Pauses and resumes take turns, each in a later frame than the one before.
    uint64_t pauseFrame = 0;
    // The sum is formed inside the condition: __builtin_add_overflow also stores it in pauseFrame.
    // A step of 0 is allowed only for the first change, which may lie in frame 0. The i > 0 tests
    // also keep back() from being called on an empty list.
    for (uint64_t i = 0; i < pauses && !in.bad; ++i) {
        uint64_t step = in.varint();
        uint8_t on = in.byte();
        if (in.bad) break;
        if ((i > 0 && step == 0) || __builtin_add_overflow(pauseFrame, step, &pauseFrame) || pauseFrame > UINT32_MAX ||
            on > 1 || (i > 0 && (on == 1) == r.pauses.back().on))
            return refuse("it is damaged (its pauses)");
        r.pauses.push_back({(uint32_t)pauseFrame, on == 1});
    }
    uint64_t frames = in.varint();
    if (in.bad) return refuse(in.why);
    if (frames > RunBounds::maxFrames(r.score)) return refuse("it has more frames than a run of its score can have");
    // Built only now because it takes its starting state from the first pause and keeps a
    // reference to the list.
    RunCost cost(r.score, r.pauses);
    // Reserved as far as a short run goes; longer ones grow as their frames are read.
    r.frames.reserve((size_t)std::min<uint64_t>(frames, 1u << 15));
    // These mirror the encoder's running values and must be updated in the same places.
    float prevDt = 0;
    int64_t prevTicks = 0, px = 0, py = 0;
    while (r.frames.size() < frames && !in.bad) {
        uint64_t tag = in.varint();
        uint64_t n = tag >> 2;
        if (in.bad) break;
        if ((tag & 3) == kRepeat) {
            // The count may not exceed the frames still owed, so the loop ends on exactly the
            // number announced.
            if (n == 0 || n > frames - r.frames.size()) return refuse("it is damaged (a run of frames)");
            if (r.frames.empty()) return refuse("it is damaged (a run of frames comes first)");
            // Asked before the resize: a few bytes can claim a vast number of frames, and the
            // vector must not grow for a refused one.
            if (const char* why = cost.frames(r.frames.size(), n, prevDt)) return refuse(why);
            r.frames.resize(r.frames.size() + n, Replay::Frame{prevDt, {}});
            continue;
        }
        if (n > Replay::kMaxEventsPerFrame) return refuse("it is damaged (too many events in a frame)");
        if (const char* why = cost.events(n)) return refuse(why);
        Replay::Frame f;
        if ((tag & 3) == kSameTime) {
            if (r.frames.empty()) return refuse("it is damaged (the first frame has no time)");
            f.dt = prevDt;
        } else if ((tag & 3) == kTicks) {
            int64_t d = in.zigzag();
            // prevTicks is advanced by the builtin within the condition, so the line below already
            // uses the new total.
            if (d > 36000000 || d < -36000000 || __builtin_add_overflow(prevTicks, d, &prevTicks))
                return refuse("it is damaged (a frame time)");
            f.dt = gp::frameTimeOfTicks(prevTicks);
        } else {
            // -0 is read as 0: it is stored as the whole tick 0, and a frame time of -0 next to
            // one of 0 would then encode one way here and another once read back.
            f.dt = in.f32() + 0.f;
        }
        if (in.bad) break;
        if (!(f.dt >= 0 && f.dt <= 3600)) return refuse("it is damaged (a frame time)");
        if (const char* why = cost.frames(r.frames.size(), 1, f.dt)) return refuse(why);
        prevDt = f.dt;
        f.events.reserve((size_t)n);
        for (uint64_t i = 0; i < n && !in.bad; ++i) {
            Event ev{};
            uint64_t kind = in.varint();
            // Compared as a plain number before the cast to the enum. A kind added after FocusLost
            // would need this limit moved.
            if (kind > (uint64_t)Event::FocusLost) return refuse("it is damaged (an event of no known kind)");
            ev.kind = (Event::Kind)kind;
            if (isPointer(ev.kind)) {
                uint8_t form = in.byte();
                if (form == 0) {
                    // Each step and each sum checked: a position far off the canvas is damage.
                    int64_t dx = in.zigzag(), dy = in.zigzag();
                    if (__builtin_add_overflow(px, dx, &px) || __builtin_add_overflow(py, dy, &py) ||
                        px < -kMaxGridSteps || px > kMaxGridSteps || py < -kMaxGridSteps || py > kMaxGridSteps)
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
                // Clamped before it is narrowed to int, so a huge number ends up at the limit and
                // does not wrap. canonicalPlay applies the same range.
                if (ev.kind == Event::Edit) ev.i = (int)std::clamp<int64_t>(in.zigzag(), -1000000, 1000000);
            }
            f.events.push_back(std::move(ev));
        }
        r.frames.push_back(std::move(f));
    }
    if (in.bad) return refuse(in.why);
    // The announced frames must use up everything before the checksum.
    if (in.pos != in.in.size()) return refuse("it is damaged (bytes after its frames)");
    if (const char* why = cost.end()) return refuse(why);
    // Possible only now that the frames are in. A change is noted at a frame that has run, so its
    // index has to be below the frame count.
    for (auto& p : r.pauses)
        if (p.frame >= r.frames.size()) return refuse("it is damaged (a pause after its last frame)");
    return r;
}

// Passes the play to sink in consecutive pieces; only their concatenation has meaning, not where
// they are split. Each view is valid just for the duration of the call, as the buffer is cleared
// after it. Name, ticket, language, build, score, play time and end state are left out, so replays
// that differ only in those give the same bytes.
void canonicalPlay(const Replay& r, const std::function<void(std::string_view)>& sink) {
    // Fixed-width little-endian fields, in the order of the play; a zero is written as +0 (the
    // game tells -0 from +0 nowhere).
    Writer w;
    auto f32 = [&](float v) { w.f32(v == 0 ? 0.f : v); };
    // The length goes first so that neighbouring texts cannot blur: "ab", "c" and "a", "bc" give
    // different bytes.
    auto text = [&](std::string_view t) {
        w.u64(t.size());
        w.out.append(t);
    };
    auto flush = [&] {
        if (!w.out.empty()) sink(w.out);
        w.out.clear();
    };
    w.out.append("grimpaw play\n");
    w.u32((uint32_t)r.mode);
    w.u64(r.seed);
    w.f64(r.startTime == 0 ? 0.0 : r.startTime);
    f32(r.carriedTime);
    w.u32((uint32_t)r.startPhase);
    f32(r.startDt);
    w.u64(r.shownPanels.size());
    for (auto& n : r.shownPanels) text(n);
    w.u64(r.frames.size());
    for (const auto& f : r.frames) {
        f32(f.dt);
        w.u32((uint32_t)f.events.size());
        for (const Event& ev : f.events) {
            w.u32((uint32_t)ev.kind);
            if (isPointer(ev.kind)) {
                f32(ev.p.x);
                f32(ev.p.y);
                if (ev.kind == Event::Wheel) f32(ev.f);
            } else if (ev.kind == Event::Text || ev.kind == Event::Edit) {
                // Cut and clamped to the limits of the file format, so a long text or large number
                // gives the same bytes before saving and after reading back.
                text(std::string_view(ev.s).substr(0, Replay::kMaxText));
                if (ev.kind == Event::Edit) w.u32((uint32_t)std::clamp(ev.i, -1000000, 1000000));
            }
        }
        // Tested between frames, so memory stays near 64 KiB however long the replay is, though a
        // single large frame can go over it.
        if (w.out.size() >= (1u << 16)) flush();
    }
    w.u64(r.pauses.size());
    for (auto& p : r.pauses) {
        w.u32(p.frame);
        w.byte(p.on ? 1 : 0);
    }
    flush();
}

// The version is compared first, so the message about other sources appears only when the versions
// agree. error is written only when the result is false.
bool madeByThisBuild(const Replay& r, std::string& error) {
    if (r.gameVersion != gp::kVersion) {
        error = "this replay was recorded by Grimpaw " + r.gameVersion + "; this is Grimpaw " + gp::kVersion +
                ", which cannot re-simulate it";
        return false;
    }
    if (r.sources != gp::sourcesIdentity()) {
        error = "this replay was recorded by another build of Grimpaw " + r.gameVersion +
                ", made from other sources (sources " + r.sources.substr(0, 16) + ", this build's " +
                std::string(gp::sourcesIdentity()).substr(0, 16) +
                "); only a build of the same sources re-simulates it exactly";
        return false;
    }
    return true;
}

// Both ways of failing leave their reason in error: the read failure is worded here, the rest by
// decodeReplay.
std::optional<Replay> readReplayFile(const std::string& path, std::string& error) {
    std::string bytes, why;
    if (gp::readRegularFile(path, Replay::kMaxBytes, bytes, why) != gp::ReadFile::Ok) {
        error = "cannot read the replay: " + why;
        return std::nullopt;
    }
    return decodeReplay(bytes, error);
}

// Writes beside the target and then renames over it, so a failed write leaves an earlier file at
// path as it was. The inner block closes the stream before the rename, which some systems require.
bool writeReplayFile(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), (std::streamsize)bytes.size());
        // Pushes buffered bytes out before the stream is tested. Otherwise a full disk might show
        // only when the destructor closes the file, where nobody would see the error.
        f.flush();
        if (!f) {
            gp::E().log.error("replay: cannot write " + tmp);
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        // Logged before the clean-up, because the remove below reuses ec and would overwrite the
        // reason.
        gp::E().log.error("replay: cannot write " + path + ": " + ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

uint64_t runStateDigest(const gp::GameObject* run) {
    // The pieces (Grimpaws and chain-clear cats, tagged by their kind) and nothing else: the
    // rest of the panel also shows what only the pointer decides (a face turned to it as it
    // passes), which the replay does not carry. The panel is hidden by the hand-over that ends
    // the run and the digest is taken after it, so the panel itself counts as shown; below it
    // what is hidden is left out (pieces on their way out).
    uint64_t h = gp::kFnv1aStart;
    // Each call continues from the previous hash, so the result depends on the order of the pieces
    // as well as on their values.
    auto mix = [&](const void* p, size_t n) { h = gp::fnv1a(std::string_view(static_cast<const char*>(p), n), h); };
    std::vector<const gp::GameObject*> stack{run};
    while (!stack.empty()) {
        const gp::GameObject* o = stack.back();
        stack.pop_back();
        // Skipping an object skips everything beneath it, since its children are never pushed.
        // With a null run nothing is mixed in and the start value comes back.
        if (!o || o->destroyed() || (o != run && !o->activeSelf())) continue;
        // rfind with position 0 can only match at the very start, so this asks whether the tag
        // begins with the prefix.
        if (o->tag().rfind("Obake_", 0) == 0) {
            mix(o->tag().data(), o->tag().size());
            // The raw bytes go in, without rounding: a piece off by the last bit of a float
            // already changes the digest.
            mix(&o->t.pos, sizeof o->t.pos);
            mix(&o->t.scale, sizeof o->t.scale);
        }
        // Pushed last to first so that the stack returns them first to last, a fixed order that
        // recording and re-simulation share.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return h;
}

}  // namespace grimpaw
