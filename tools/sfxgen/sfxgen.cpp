// sfxgen: Grimpaw's build-time sound synthesiser.
//
//   sfxgen INPUT.sfx OUTPUT.wav
//
// Reads one text source and writes a 16-bit PCM mono WAV at 44100 Hz. Every sound in the game
// is made here from plucked strings, drums, flutes, bells and filtered noise; nothing is
// recorded or downloaded. The output is deterministic: every random source has a fixed seed
// (from the voice's name, or its seed= setting, and the note's position in the file).
// On a bad source it prints "FILE:LINE: what is wrong" and exits with status 1.
//
// ---------------------------------------------------------------------------------------------
// The .sfx format
// ---------------------------------------------------------------------------------------------
// One statement per line. Words are separated by spaces. A '#' at the start of a word begins a
// comment that runs to the end of the line, except before a digit: "#4" is a sharp degree (and
// the '#' of a note name like F#4 is inside a word).
//
// Times (DUR, POS) are in beats at the current tempo: 1, 0.5, 3/4, 1.5; or in seconds with an
// 's' suffix: 0.25s. With the default tempo of 60, one beat is one second.
//
//   tempo BPM              beats per minute (default 60). Must come before any time is used.
//   scale NAME ROOT        scale for the degree numbers that follow, e.g. "scale in D4".
//                          NAME: in (also miyako: 1 b2 4 5 b6), yo (1 2 4 5 6), hira
//                          (1 2 b3 5 b6), iwato (1 b2 4 b5 b7), ryukyu (1 3 4 5 7), minyo
//                          (1 b3 4 5 b7), major, minor, chromatic. Default: in D4. A later
//                          scale line re-keys only the notes written after it.
//   loop DUR               this is music: the file is exactly DUR long and loops seamlessly.
//                          Sound that rings past the end (release, decay, reverb) is wrapped
//                          around and mixed into the start, and a 'smpl' loop chunk is written.
//   length DUR [FADE]      effect length, cut with a FADE (default 0.02s) fade-out. Without it an
//                          effect ends where its last sound has decayed to -60 dB.
//   reverb MIX TIME        room: wet level (0..1) and decay time in seconds (-60 dB).
//   peak DB                normalise the loudest sample to DB dBFS (default -1).
//   drive DB               soft saturation (tanh) this many dB into the curve before
//                          normalising: louder, punchier effects. Default 0 = off.
//
//   voice NAME KIND [key=value ...]
//       Defines an instrument. Values are numbers, or note names (C4, F#2) meaning their
//       frequency in Hz. KIND is one of:
//         pluck  Karplus-Strong string, shamisen-like. bright (0..1), decay (s to -60 dB),
//                buzz (0..1, sawari buzz), pos (pluck position 0..0.5), snap (plectrum click).
//         taiko  drum: sine whose pitch drops fast onto the note, membrane overtones and a
//                stick-noise burst. drop (semitones above the note at the hit), droptime (s),
//                decay, skin (overtones 0..1), noise (0..1).
//         block  hyoshigi / wood block: short stiff-bar modes and a click. decay, bright, noise.
//         flute  breathy shakuhachi: sine with vibrato, band-filtered breath noise and a scoop
//                up into each note. breath (0..1), scoop (semitones below at the start).
//         bell   temple bell: inharmonic partials with beating, the high ones dying first.
//                decay, bright, beat (Hz), hum (0..1), strike (0..1).
//         metal  dense inharmonic cluster (blades, nails). decay, bright, spread (highest partial
//                ratio), count, noise.
//         noise  band-pass filtered noise (wind, whoosh, breath); the note sets the band.
//                q, low (0..1 lowpass mix), wobble (semitones), wobblerate (Hz).
//         drone  detuned saw choir through a breathing lowpass. detune (cents), shape (0 sine
//                .. 1 saw), cutoff (Hz), wobble (octaves), wobblerate (Hz).
//         meow   formant voice singing "nya-n": glide (semitones up), fall (semitones down
//                from the start at the end), form (formant scale), breath.
//       Settings for every kind:
//         vol (0.8)  gain; attack (s); release (s): fade after the note's written length ends,
//         0 = let it ring out (the default for struck and plucked kinds); lp, hp (Hz, 0 = off):
//         filters; rev (1): reverb send; oct, tune: transpose in octaves / semitones;
//         pitch: what 'x' plays; bend: semitones of glide over bendtime (s, 0 = the note's
//         length); vib: vibrato depth in semitones, vibrate (Hz), vibdelay (s); seed.
//         bell and metal keep a fixed pitch (bend and vibrato do not apply to them).
//       Every setting has a range (decay 0..30 s, vol 0..8, count 1..64, ...); a value outside
//       it is an error, so no source can ask for absurd lengths or break a filter.
//
//   play VOICE [at POS] [xN] : NOTES
//       Notes one after another from POS (default: where this voice's previous line ended),
//       the whole line repeated N times. A note is PITCH[:DUR][@VEL][!]:
//         PITCH  a scale degree 1, 2, ... (6 is 1 an octave up in a five-note scale), with
//                optional b/# before it and ' (octave up) or , (octave down) after it: b2 5, 1''
//                a note name: C4 Eb3 F#5 (A4 = 440 Hz); x: the voice's pitch setting;
//                a chord: 1+3+5.
//         :DUR   length; it sticks for the following notes on the line (starts at 1 beat).
//         @VEL   velocity (default 0.8); '!' is an accent (velocity 1).
//       r is a rest, ~ holds the previous note longer, | is a bar line (ignored).
//
//   grid VOICE [at POS] [xN] step DUR : PATTERN
//       Drum grid, one character per step of DUR at the voice's pitch: X accent, x hit,
//       o soft, . or - rest; spaces and | are ignored.
//
// Limits: N is 1..10000; no note may run past 600 s or be longer than 120 s; an effect's notes
// end within 30 s; a loop's notes start before its end (their tails wrap round). Rendering is
// bounded too: at most 64 notes sound at the same instant, and all notes together sound for at
// most 1200 s (the longest music here needs about 260 s), so no source builds for minutes.
//
// Example (a two-bar loop):
//   tempo 90
//   scale in D4
//   loop 8
//   reverb 0.25 1.5
//   voice sham pluck bright=0.6 buzz=0.3
//   voice don taiko pitch=D2
//   play sham at 0 : 1:1/2 2 4 5 | 4:1 2 | 5,:2 | 1:1 ~
//   grid don at 0 x2 step 1/2 : X..x x...
// ---------------------------------------------------------------------------------------------

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLn1000 = 6.907755278982137;  // amplitude falls to -60 dB at exp(-kLn1000)
constexpr double kMaxTime = 600;     // seconds: no time in a source may be longer
constexpr double kMaxEffect = 30;    // seconds: an effect's notes end by this
constexpr size_t kMaxNotes = 100000;

struct SourceError {
    int line;  // 0: not tied to one line
    std::string what;
};

[[noreturn]] void fail(int line, std::string what) { throw SourceError{line, std::move(what)}; }

// splitmix64: tiny, fast, and the same on every platform, unlike <random>'s distributions.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bip() { return 2.0 * uni() - 1.0; }
};

uint64_t hashName(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

double midiToHz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }
double semis(double s) { return std::pow(2.0, s / 12.0); }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// ---------------------------------------------------------------------------------------------
// Source model
// ---------------------------------------------------------------------------------------------

enum class Kind { Pluck, Taiko, Block, Flute, Bell, Metal, Noise, Drone, Meow };

struct KindInfo {
    const char* name;
    Kind kind;
    bool sustained;  // follows the written note length (else struck: rings for 'decay')
    std::vector<std::pair<const char*, double>> defaults;
};

const std::vector<KindInfo>& kinds() {
    static const std::vector<KindInfo> k = {
        {"pluck", Kind::Pluck, false,
         {{"decay", 1.5}, {"bright", 0.5}, {"buzz", 0.2}, {"pos", 0.15}, {"snap", 0.3}, {"pitch", 220}}},
        {"taiko", Kind::Taiko, false,
         {{"decay", 0.9}, {"drop", 7}, {"droptime", 0.035}, {"skin", 0.3}, {"noise", 0.3}, {"pitch", 70}}},
        {"block", Kind::Block, false, {{"decay", 0.07}, {"bright", 0.6}, {"noise", 0.4}, {"pitch", 1400}}},
        {"flute", Kind::Flute, true,
         {{"breath", 0.25}, {"scoop", 1.0}, {"attack", 0.06}, {"release", 0.15}, {"vib", 0.25}, {"pitch", 587}}},
        {"bell", Kind::Bell, false,
         {{"decay", 3}, {"bright", 0.5}, {"beat", 1.5}, {"hum", 0.5}, {"strike", 0.2}, {"pitch", 880}}},
        {"metal", Kind::Metal, false,
         {{"decay", 0.8}, {"bright", 0.6}, {"spread", 6}, {"count", 14}, {"noise", 0.3}, {"pitch", 1200}}},
        {"noise", Kind::Noise, true,
         {{"q", 2}, {"low", 0}, {"wobble", 0}, {"wobblerate", 0.3}, {"attack", 0.02}, {"release", 0.1},
          {"pitch", 1000}}},
        {"drone", Kind::Drone, true,
         {{"detune", 8}, {"shape", 0.5}, {"cutoff", 1000}, {"wobble", 0.3}, {"wobblerate", 0.2},
          {"attack", 0.4}, {"release", 0.6}, {"pitch", 110}}},
        {"meow", Kind::Meow, true,
         {{"glide", 7}, {"fall", 5}, {"form", 1.0}, {"breath", 0.1}, {"attack", 0.02}, {"release", 0.06},
          {"pitch", 700}}},
    };
    return k;
}

const std::vector<std::pair<const char*, double>>& commonDefaults() {
    static const std::vector<std::pair<const char*, double>> c = {
        {"vol", 0.8},     {"attack", 0},      {"release", 0}, {"lp", 0},       {"hp", 0},
        {"rev", 1},       {"oct", 0},         {"tune", 0},    {"bend", 0},     {"bendtime", 0},
        {"vib", 0},       {"vibrate", 5.5},   {"vibdelay", 0.15}, {"seed", 0},
    };
    return c;
}

// Allowed range of each setting: wide enough for any sound, narrow enough that no value can
// ask for an absurd amount of memory or break a filter. Settings not listed take any value in
// -1000..1000.
std::pair<double, double> settingRange(const std::string& key) {
    static const std::map<std::string, std::pair<double, double>> r = {
        {"vol", {0, 8}},          {"attack", {0, 30}},     {"release", {0, 30}},   {"lp", {0, 20000}},
        {"hp", {0, 20000}},       {"rev", {0, 4}},         {"oct", {-6, 6}},       {"tune", {-48, 48}},
        {"bend", {-60, 60}},      {"bendtime", {0, 30}},   {"vib", {0, 12}},       {"vibrate", {0, 50}},
        {"vibdelay", {0, 30}},    {"seed", {0, 1e15}},     {"pitch", {0, 16000}},  {"decay", {0, 30}},
        {"droptime", {0, 2}},     {"drop", {-48, 48}},     {"spread", {1, 32}},    {"count", {1, 64}},
        {"q", {0.05, 200}},       {"wobble", {-48, 48}},   {"wobblerate", {0, 50}}, {"detune", {0, 200}},
        {"cutoff", {0, 20000}},   {"glide", {-48, 48}},    {"fall", {-48, 48}},    {"form", {0.25, 4}},
        {"beat", {0, 50}},        {"scoop", {-24, 24}},
    };
    auto it = r.find(key);
    return it == r.end() ? std::pair<double, double>{-1000, 1000} : it->second;
}

struct Voice {
    std::string name;
    const KindInfo* info = nullptr;
    std::map<std::string, double> p;
    uint64_t seed = 0;
    double operator[](const char* key) const { return p.at(key); }
};

struct Note {
    int voice;
    double start;  // seconds
    double dur;    // seconds (the written length, the "gate")
    double freq;   // Hz
    double vel;
    int line;
};

struct Scale {
    int root = 62;  // D4
    std::vector<int> steps{0, 1, 5, 7, 8};
};

struct Song {
    double tempo = 60;
    bool timeUsed = false;  // tempo may not change once a time has been read
    Scale scale;
    double loop = 0;    // seconds, 0 = an effect
    double length = 0;  // seconds, 0 = automatic
    double fade = 0.02;
    int loopLine = 0;
    double revMix = 0, revTime = 1.5;
    double peakDb = -1;
    double driveDb = 0;
    std::vector<Voice> voices;
    std::map<std::string, int> voiceIndex;
    std::map<int, double> cursor;  // voice -> where its next line starts (seconds)
    std::vector<Note> notes;
};

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------

std::vector<std::string> splitWords(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<double> toNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double number(std::string_view s, int line, const char* what) {
    auto v = toNumber(s);
    if (!v) fail(line, std::string("expected a number for ") + what + ", got '" + std::string(s) + "'");
    return *v;
}

// A note name (C4, Eb3, F#-1) as a MIDI number.
std::optional<double> noteName(std::string_view s) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return std::nullopt;
    int m = base[s[0] - 'A'];
    size_t i = 1;
    while (i < s.size() && (s[i] == '#' || s[i] == 'b')) m += (s[i++] == '#') ? 1 : -1;
    auto oct = toNumber(s.substr(i));
    if (!oct || *oct != std::floor(*oct) || *oct < -1 || *oct > 10) return std::nullopt;
    return m + 12.0 * (*oct + 1.0);
}

// A time: beats ("1", "3/4", "0.5") at the song's tempo, or seconds ("0.25s").
double timeValue(Song& song, std::string_view s, int line, const char* what) {
    song.timeUsed = true;
    bool seconds = !s.empty() && s.back() == 's';
    std::string_view body = seconds ? s.substr(0, s.size() - 1) : s;
    double v;
    if (auto slash = body.find('/'); slash != std::string_view::npos) {
        auto a = toNumber(body.substr(0, slash)), b = toNumber(body.substr(slash + 1));
        if (!a || !b || *b == 0) fail(line, std::string("bad time for ") + what + ": '" + std::string(s) + "'");
        v = *a / *b;
    } else {
        auto a = toNumber(body);
        if (!a) fail(line, std::string("bad time for ") + what + ": '" + std::string(s) + "'");
        v = *a;
    }
    v = seconds ? v : v * 60.0 / song.tempo;
    if (!std::isfinite(v) || std::abs(v) > kMaxTime)
        fail(line, std::string("time out of range for ") + what + ": '" + std::string(s) + "'");
    return v;
}

const std::map<std::string, std::vector<int>>& scales() {
    static const std::map<std::string, std::vector<int>> s = {
        {"in", {0, 1, 5, 7, 8}},      {"miyako", {0, 1, 5, 7, 8}},  {"yo", {0, 2, 5, 7, 9}},
        {"hira", {0, 2, 3, 7, 8}},    {"iwato", {0, 1, 5, 6, 10}},  {"ryukyu", {0, 4, 5, 7, 11}},
        {"minyo", {0, 3, 5, 7, 10}},  {"major", {0, 2, 4, 5, 7, 9, 11}},
        {"minor", {0, 2, 3, 5, 7, 8, 10}}, {"chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    return s;
}

// One pitch of a note token, as a MIDI number before the voice's transposition. NaN means 'x'.
double parsePitch(const Song& song, std::string_view p, int line) {
    if (p == "x") return std::numeric_limits<double>::quiet_NaN();
    if (!p.empty() && p[0] >= 'A' && p[0] <= 'G') {
        auto m = noteName(p);
        if (!m) fail(line, "bad note name '" + std::string(p) + "'");
        return *m;
    }
    size_t i = 0;
    int acc = 0;
    while (i < p.size() && (p[i] == 'b' || p[i] == '#')) acc += (p[i++] == '#') ? 1 : -1;
    size_t d0 = i;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) ++i;
    if (i == d0) fail(line, "bad note '" + std::string(p) + "' (want a degree like 1, b2, 5' or a name like D4)");
    if (i - d0 > 3) fail(line, "scale degree too large in '" + std::string(p) + "'");
    int degree = std::stoi(std::string(p.substr(d0, i - d0)));
    if (degree < 1) fail(line, "scale degrees start at 1, got '" + std::string(p) + "'");
    int octave = 0;
    for (; i < p.size(); ++i) {
        if (p[i] == '\'') ++octave;
        else if (p[i] == ',') --octave;
        else fail(line, "bad note '" + std::string(p) + "': unexpected '" + std::string(1, p[i]) + "'");
    }
    const auto& st = song.scale.steps;
    int idx = degree - 1, n = static_cast<int>(st.size());
    return song.scale.root + st[idx % n] + 12 * (idx / n + octave) + acc;
}

void parseVoice(Song& song, const std::vector<std::string>& w, int line) {
    if (w.size() < 3) fail(line, "voice needs a name and a kind: voice NAME KIND [key=value ...]");
    const std::string& name = w[1];
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        fail(line, "bad voice name '" + name + "'");
    if (song.voiceIndex.count(name)) fail(line, "voice '" + name + "' is already defined");
    Voice v;
    v.name = name;
    for (const auto& k : kinds())
        if (w[2] == k.name) v.info = &k;
    if (!v.info) {
        std::string all;
        for (const auto& k : kinds()) all += std::string(all.empty() ? "" : ", ") + k.name;
        fail(line, "unknown kind '" + w[2] + "' (kinds: " + all + ")");
    }
    for (const auto& [k, d] : commonDefaults()) v.p[k] = d;
    for (const auto& [k, d] : v.info->defaults) v.p[k] = d;
    for (size_t i = 3; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) fail(line, "expected key=value, got '" + w[i] + "'");
        std::string key = w[i].substr(0, eq), val = w[i].substr(eq + 1);
        if (!v.p.count(key)) fail(line, "unknown setting '" + key + "' for a " + w[2] + " voice");
        if (auto m = noteName(val)) v.p[key] = midiToHz(*m);
        else v.p[key] = number(val, line, key.c_str());
        auto [lo, hi] = settingRange(key);
        if (v.p[key] < lo || v.p[key] > hi) {
            std::ostringstream msg;
            msg << key << " must be " << lo << ".." << hi << ", got '" << val << "'";
            fail(line, msg.str());
        }
    }
    if (v["pitch"] <= 0) fail(line, "pitch must be above 0 Hz");
    if (v.info->kind != Kind::Noise && v.info->kind != Kind::Drone && v["pitch"] < 20)
        fail(line, "pitch below 20 Hz");
    v.seed = v["seed"] != 0 ? static_cast<uint64_t>(v["seed"]) * 0x9E3779B97F4A7C15ull : hashName(name);
    song.voiceIndex[name] = static_cast<int>(song.voices.size());
    song.voices.push_back(std::move(v));
}

struct Header {
    int voice;
    double at;
    int repeat = 1;
    double step = 0;
};

// "VOICE [at POS] [xN] [step DUR]" of a play or grid line.
Header parseHeader(Song& song, const std::vector<std::string>& w, int line, bool grid) {
    const char* stmt = grid ? "grid" : "play";
    if (w.size() < 2) fail(line, std::string(stmt) + " needs a voice");
    auto it = song.voiceIndex.find(w[1]);
    if (it == song.voiceIndex.end()) fail(line, "unknown voice '" + w[1] + "' (define it with a voice line first)");
    Header h{it->second, song.cursor[it->second]};
    for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "at" && i + 1 < w.size()) {
            h.at = timeValue(song, w[++i], line, "at");
            if (h.at < 0) fail(line, "at must not be negative");
        } else if (grid && w[i] == "step" && i + 1 < w.size()) {
            h.step = timeValue(song, w[++i], line, "step");
            if (h.step <= 0) fail(line, "step must be positive");
        } else if (w[i].size() > 1 && w[i][0] == 'x' && toNumber(w[i].substr(1))) {
            double n = *toNumber(w[i].substr(1));
            if (n < 1 || n > 10000 || n != std::floor(n)) fail(line, "repeat count must be a whole number 1..10000");
            h.repeat = static_cast<int>(n);
        } else {
            fail(line, std::string("unexpected '") + w[i] + "' before ':' (want: " + stmt + " VOICE [at POS] [xN]" +
                           (grid ? " step DUR" : "") + " : ...)");
        }
    }
    if (grid && h.step <= 0) fail(line, "grid needs a step: grid VOICE step DUR : X..x");
    return h;
}

struct Event {
    double offset, dur;
    std::vector<double> pitches;  // MIDI, NaN = the voice's own pitch
    double vel;
};

void emit(Song& song, const Header& h, const std::vector<Event>& evs, double span, int line) {
    const Voice& v = song.voices[h.voice];
    double shift = 12.0 * v["oct"] + v["tune"];
    for (int r = 0; r < h.repeat; ++r)
        for (const auto& e : evs)
            for (double m : e.pitches) {
                double hz = std::isnan(m) ? v["pitch"] * semis(shift) : midiToHz(m + shift);
                if (hz < 20 && v.info->kind != Kind::Noise && v.info->kind != Kind::Drone)
                    fail(line, "note below 20 Hz for voice '" + v.name + "'");
                if (hz > 16000) fail(line, "note above 16 kHz for voice '" + v.name + "'");
                double start = h.at + r * span + e.offset;
                if (start + e.dur > kMaxTime) fail(line, "notes run past " + std::to_string(int(kMaxTime)) + " seconds");
                if (song.notes.size() >= kMaxNotes) fail(line, "too many notes");
                song.notes.push_back({h.voice, start, e.dur, hz, e.vel, line});
            }
    song.cursor[h.voice] = h.at + h.repeat * span;
}

void parsePlay(Song& song, const std::vector<std::string>& head, std::string_view body, int line) {
    Header h = parseHeader(song, head, line, false);
    std::vector<Event> evs;
    double t = 0, dur = timeValue(song, "1", line, "length");
    for (const auto& tok : splitWords(body)) {
        if (tok == "|") continue;
        size_t cut = tok.find_first_of(":@!");
        std::string_view pitch = std::string_view(tok).substr(0, cut);
        double vel = 0.8;
        size_t i = cut;
        while (i < tok.size()) {
            char c = tok[i];
            size_t j = tok.find_first_of(":@!", i + 1);
            std::string_view arg = std::string_view(tok).substr(i + 1, (j == std::string::npos ? tok.size() : j) - i - 1);
            if (c == ':') {
                dur = timeValue(song, arg, line, "note length");
                if (dur <= 0) fail(line, "note length must be positive in '" + tok + "'");
            } else if (c == '@') {
                vel = number(arg, line, "velocity");
                if (vel < 0) fail(line, "velocity must not be negative");
            } else {
                if (!arg.empty()) fail(line, "unexpected text after '!' in '" + tok + "'");
                vel = 1.0;
            }
            i = (j == std::string::npos) ? tok.size() : j;
        }
        if (pitch.empty()) fail(line, "missing note before ':' in '" + tok + "'");
        if (pitch == "r") {
            t += dur;
            continue;
        }
        if (pitch == "~") {
            if (evs.empty()) fail(line, "'~' with no note before it to hold");
            evs.back().dur += dur;
            t += dur;
            continue;
        }
        Event e{t, dur, {}, vel};
        size_t a = 0;
        while (true) {
            size_t plus = pitch.find('+', a);
            e.pitches.push_back(parsePitch(song, pitch.substr(a, plus == std::string_view::npos ? plus : plus - a), line));
            if (plus == std::string_view::npos) break;
            a = plus + 1;
        }
        evs.push_back(std::move(e));
        t += dur;
    }
    if (t <= 0) fail(line, "play line has no notes or rests");
    emit(song, h, evs, t, line);
}

void parseGrid(Song& song, const std::vector<std::string>& head, std::string_view body, int line) {
    Header h = parseHeader(song, head, line, true);
    std::vector<Event> evs;
    double t = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (char c : body) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '|') continue;
        double vel = c == 'X' ? 1.0 : c == 'x' ? 0.7 : c == 'o' ? 0.4 : -1;
        if (vel < 0 && c != '.' && c != '-')
            fail(line, std::string("bad grid step '") + c + "' (X accent, x hit, o soft, . rest)");
        if (vel > 0) evs.push_back({t, h.step, {nan}, vel});
        t += h.step;
    }
    if (t <= 0) fail(line, "grid line has no steps");
    emit(song, h, evs, t, line);
}

Song parseSource(std::istream& in) {
    Song song;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // A '#' at the start of a word begins a comment, unless a digit follows (#4 is a sharp
        // degree); the '#' inside a note name such as F#4 is not at the start of a word.
        for (size_t j = 0; j < raw.size(); ++j)
            if (raw[j] == '#' && (j == 0 || std::isspace(static_cast<unsigned char>(raw[j - 1]))) &&
                !(j + 1 < raw.size() && std::isdigit(static_cast<unsigned char>(raw[j + 1])))) {
                raw.erase(j);
                break;
            }
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view text = raw, body;
        bool hasBody = false;
        if (auto colon = text.find(':'); colon != std::string_view::npos) {
            body = text.substr(colon + 1);
            text = text.substr(0, colon);
            hasBody = true;
        }
        auto w = splitWords(text);
        if (w.empty()) {
            if (hasBody) fail(line, "':' without a play or grid statement");
            continue;
        }
        const std::string& cmd = w[0];
        auto want = [&](size_t lo, size_t hi, const char* usage) {
            if (w.size() < lo || w.size() > hi) fail(line, std::string("usage: ") + usage);
        };
        if (hasBody && cmd != "play" && cmd != "grid") fail(line, "unexpected ':' in a " + cmd + " line");
        if (cmd == "tempo") {
            want(2, 2, "tempo BPM");
            if (song.timeUsed) fail(line, "tempo must come before any time or note");
            song.tempo = number(w[1], line, "tempo");
            if (song.tempo < 10 || song.tempo > 600) fail(line, "tempo must be between 10 and 600");
        } else if (cmd == "scale") {
            want(3, 3, "scale NAME ROOT (e.g. scale in D4)");
            auto it = scales().find(w[1]);
            if (it == scales().end()) fail(line, "unknown scale '" + w[1] + "'");
            auto root = noteName(w[2]);
            if (!root) fail(line, "bad root note '" + w[2] + "'");
            song.scale = {static_cast<int>(*root), it->second};
        } else if (cmd == "loop") {
            want(2, 2, "loop DUR");
            if (song.length > 0) fail(line, "a file has either loop or length, not both");
            song.loop = timeValue(song, w[1], line, "loop");
            song.loopLine = line;
            if (song.loop < 0.5 || song.loop > 120) fail(line, "loop length must be 0.5..120 seconds");
        } else if (cmd == "length") {
            want(2, 3, "length DUR [FADE]");
            if (song.loop > 0) fail(line, "a file has either loop or length, not both");
            song.length = timeValue(song, w[1], line, "length");
            if (song.length <= 0 || song.length > 30) fail(line, "length must be 0..30 seconds");
            if (w.size() == 3) song.fade = timeValue(song, w[2], line, "fade");
            if (song.fade < 0 || song.fade > song.length) fail(line, "fade must be 0..length");
        } else if (cmd == "reverb") {
            want(3, 3, "reverb MIX TIME");
            song.revMix = number(w[1], line, "reverb mix");
            song.revTime = number(w[2], line, "reverb time");
            if (song.revMix < 0 || song.revMix > 1) fail(line, "reverb mix must be 0..1");
            if (song.revTime < 0.1 || song.revTime > 10) fail(line, "reverb time must be 0.1..10 seconds");
        } else if (cmd == "peak") {
            want(2, 2, "peak DB");
            song.peakDb = number(w[1], line, "peak");
            if (song.peakDb > 0 || song.peakDb < -40) fail(line, "peak must be -40..0 dBFS");
        } else if (cmd == "drive") {
            want(2, 2, "drive DB");
            song.driveDb = number(w[1], line, "drive");
            if (song.driveDb < 0 || song.driveDb > 40) fail(line, "drive must be 0..40 dB");
        } else if (cmd == "voice") {
            parseVoice(song, w, line);
        } else if (cmd == "play" || cmd == "grid") {
            if (!hasBody) fail(line, cmd + " needs ':' before its notes");
            if (cmd == "play") parsePlay(song, w, body, line);
            else parseGrid(song, w, body, line);
        } else {
            fail(line, "unknown statement '" + cmd + "'");
        }
    }
    if (song.notes.empty()) fail(0, "no notes: the source would render silence");
    for (const auto& n : song.notes) {
        if (n.dur > 120) fail(n.line, "a note is longer than 120 seconds");
        if (song.loop == 0 && n.start + n.dur > kMaxEffect)
            fail(n.line, "an effect's notes must end within " + std::to_string(int(kMaxEffect)) +
                             " seconds (use loop for music)");
    }
    if (song.loop > 0)
        for (const auto& n : song.notes)
            if (n.start >= song.loop - 1e-9)
                fail(n.line, "a note starts at " + std::to_string(n.start) + "s, at or after the loop end (" +
                                 std::to_string(song.loop) + "s)");
    return song;
}

// ---------------------------------------------------------------------------------------------
// Synthesis
// ---------------------------------------------------------------------------------------------

// Topology-preserving state-variable filter: stable while its cutoff moves.
struct Svf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1, ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;
    void set(double hz, double q) {
        hz = std::clamp(hz, 10.0, 0.45 * kRate);
        double g = std::tan(kPi * hz / kRate);
        k = 1.0 / std::max(q, 0.05);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double run(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
        return v1 * k;  // band-pass with unity gain at the centre
    }
};

double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A sine that advances by a fixed angle each sample, by rotation: cheap for many partials.
struct Phasor {
    double c, s, re = 1, im = 0;
    explicit Phasor(double hz, double phase = 0)
        : c(std::cos(kTwoPi * hz / kRate)), s(std::sin(kTwoPi * hz / kRate)), re(std::cos(phase)), im(std::sin(phase)) {}
    double next() {
        double out = im;
        double r = re * c - im * s;
        im = re * s + im * c;
        re = r;
        return out;
    }
};

// A short click: band-passed noise with an exponential decay (time constant tau seconds).
struct Burst {
    Svf band;
    double level, mul;
    Burst(double hz, double q, double amount, double tau) : level(amount), mul(std::exp(-1.0 / (tau * kRate))) {
        band.set(hz, q);
    }
    double next(Rng& rng) {
        double y = level * band.run(rng.bip());
        level *= mul;
        return y;
    }
};

struct NoteCtx {
    const Voice& v;
    const Note& n;
    Rng rng;
    double bend = v["bend"], bendTime = v["bendtime"] > 0 ? v["bendtime"] : n.dur;
    double vib = v["vib"], vibRate = v["vibrate"], vibDelay = v["vibdelay"];
    // Written pitch with bend and vibrato at time t.
    double freqAt(double t) const {
        double s = bend == 0 ? 0.0 : bend * std::min(t / std::max(bendTime, 1e-4), 1.0);
        if (vib > 0) s += vibDepth(t) * std::sin(kTwoPi * vibRate * t);
        return s == 0 ? n.freq : n.freq * semis(s);
    }
    double vibDepth(double t) const { return vib * (t <= vibDelay ? 0.0 : std::min((t - vibDelay) / 0.2, 1.0)); }
};

void renderPluck(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double bright = clamp01(v["bright"]), decay = std::max(v["decay"], 0.02);
    const double buzz = clamp01(v["buzz"]), pos = std::clamp(v["pos"], 0.02, 0.5), snap = v["snap"];
    const double s = 0.5 - 0.4 * bright;  // weight of the older sample in the loop's lowpass
    constexpr size_t M = 8192, mask = M - 1;
    std::vector<double> buf(M, 0.0);
    const double f0 = c.freqAt(0);
    const size_t P = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / f0)));
    // Excitation: one period of noise, darker for a soft pluck, comb-filtered by the pluck point.
    std::vector<double> exc(P);
    double lpz = 0, a = 0.12 + 0.88 * bright, mean = 0;
    for (auto& e : exc) {
        lpz += a * (c.rng.bip() - lpz);
        e = lpz;
        mean += lpz;
    }
    mean /= static_cast<double>(P);
    for (auto& e : exc) e -= mean;
    size_t q = std::max<size_t>(1, static_cast<size_t>(std::lround(pos * static_cast<double>(P))));
    for (size_t i = P; i-- > q;) exc[i] -= exc[i - q];
    double pk = 1e-9;
    for (double e : exc) pk = std::max(pk, std::abs(e));
    for (auto& e : exc) e /= pk;

    double f = f0, g = 0, D = 0;
    double env = 1e-6, dcx = 0, dcy = 0;
    Burst bachi(std::min(2500.0 + 2.0 * f0, 9000.0), 0.8, 1.6 * snap, 0.004);  // plectrum on skin
    const double k = 1.0 + 5.0 * buzz, tk = std::tanh(k);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            f = c.freqAt(t);
            g = std::pow(10.0, -3.0 / (f * decay));
            D = std::clamp(kRate / f - s, 2.0, static_cast<double>(M - 4));
        }
        auto read = [&](double d) {
            double rp = static_cast<double>(i) - d;
            double fl = std::floor(rp);
            double fr = rp - fl;
            auto ip = static_cast<int64_t>(fl);
            return buf[static_cast<size_t>(ip) & mask] * (1 - fr) + buf[static_cast<size_t>(ip + 1) & mask] * fr;
        };
        double y = g * ((1 - s) * read(D) + s * read(D + 1)) + (i < P ? exc[i] : 0.0);
        buf[i & mask] = y;
        // Sawari: the string buzzing on the neck, as a level-independent soft clip.
        env = std::max(std::abs(y), env * 0.9995);
        double yn = y / env;
        double shaped = env * ((1 - buzz) * yn + buzz * std::tanh(k * yn) / tk);
        shaped += bachi.next(c.rng);
        // DC blocker.
        dcy = shaped - dcx + 0.995 * dcy;
        dcx = shaped;
        out[i] = dcy;
    }
}

void renderTaiko(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double decay = std::max(v["decay"], 1e-3), drop = v["drop"], dropT = std::max(v["droptime"], 1e-4);
    const double skin = v["skin"], noise = v["noise"];
    // Membrane modes of a struck head: ratio, level, decay relative to the fundamental.
    static const double ratio[4] = {1.0, 1.593, 2.136, 2.296};
    static const double level[4] = {1.0, 0.5, 0.35, 0.2};
    static const double dm[4] = {1.0, 0.35, 0.2, 0.12};
    double gain[4], mul[4];
    for (int m = 0; m < 4; ++m) {
        gain[m] = level[m] * (m == 0 ? 1.0 : skin);
        mul[m] = std::exp(-kLn1000 / (decay * dm[m] * kRate));
    }
    double ph = 0, nlp = 0, stick = noise * 1.2, boom = noise * 0.8;
    const double stickMul = std::exp(-1.0 / (0.012 * kRate)), boomMul = std::exp(-1.0 / (0.03 * kRate));
    Svf thump;
    thump.set(c.n.freq * 3.0, 1.2);
    const double tn = std::tanh(1.6);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = c.freqAt(t) * semis(drop * std::exp(-t / dropT));
        ph += kTwoPi * f / kRate;
        double body = 0;
        for (int m = 0; m < 4; ++m) {
            body += gain[m] * std::sin(ratio[m] * ph);
            gain[m] *= mul[m];
        }
        double nz = c.rng.bip();
        nlp += 0.3 * (nz - nlp);
        double burst = stick * nlp + boom * thump.run(nz);
        stick *= stickMul;
        boom *= boomMul;
        out[i] = std::tanh(1.6 * (body + burst)) / tn;
    }
}

void renderBlock(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double decay = v["decay"], b = 0.3 + 1.4 * clamp01(v["bright"]), noise = v["noise"];
    static const double ratio[4] = {1.0, 2.756, 5.404, 8.933};
    static const double amp[4] = {1.0, 0.5, 0.28, 0.14};
    static const double dm[4] = {1.0, 0.6, 0.4, 0.3};
    double ph[4] = {0, 0, 0, 0}, gain[4], mul[4];
    Burst click(std::min(2.2 * c.n.freq, 9000.0), 0.9, 2.0 * noise, 0.0015);
    for (int m = 0; m < 4; ++m) {
        gain[m] = amp[m] * std::pow(b, m);
        mul[m] = std::exp(-kLn1000 / (std::max(decay * dm[m], 1e-4) * kRate));
    }
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = c.freqAt(t), y = 0;
        for (int m = 0; m < 4; ++m) {
            double fm = f * ratio[m];
            if (fm < 0.45 * kRate) {
                ph[m] += kTwoPi * fm / kRate;
                y += gain[m] * std::sin(ph[m]);
            }
            gain[m] *= mul[m];
        }
        out[i] = y + click.next(c.rng);
    }
}

void renderFlute(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double breath = clamp01(v["breath"]), scoop = v["scoop"];
    Svf band, air;
    double ph = 0, f = c.n.freq;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) {
            f = c.freqAt(t) * semis(-scoop * std::exp(-t / 0.05));
            band.set(f, 7.0);
            air.set(std::min(4.0 * f, 9000.0), 0.7);
        }
        ph += kTwoPi * f / kRate;
        if (ph > kTwoPi) ph -= kTwoPi;
        double tone = std::sin(ph) + 0.12 * std::sin(2 * ph) + 0.04 * std::sin(3 * ph);
        double trem = c.vib > 0 ? 1.0 + 0.35 * c.vibDepth(t) * std::sin(kTwoPi * c.vibRate * t) : 1.0;
        double nz = c.rng.bip();
        double nb = band.run(nz);
        air.run(nz);
        double chiff = 1.0 + 2.5 * std::exp(-t / 0.06);  // the muraiki rush at the start
        out[i] = trem * ((1 - 0.6 * breath) * tone + breath * (2.2 * nb + 0.25 * chiff * air.lp));
    }
}

void renderBell(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    struct Partial {
        double r, a, d;
    };
    // Hum, prime, tierce, quint, nominal and the upper partials of a bronze bell.
    static const Partial table[] = {{0.5, 0.7, 1.0},   {1.0, 1.0, 0.8},   {1.183, 0.6, 0.6},
                                    {1.506, 0.45, 0.5}, {2.0, 0.6, 0.42},  {2.514, 0.35, 0.33},
                                    {2.662, 0.3, 0.3},  {3.011, 0.25, 0.24}, {4.166, 0.18, 0.17},
                                    {5.433, 0.12, 0.12}, {6.796, 0.08, 0.09}};
    const double decay = v["decay"], beat = v["beat"], hum = v["hum"], strike = v["strike"];
    const double tilt = 0.35 + 1.3 * clamp01(v["bright"]);
    const double f0 = c.n.freq;
    std::vector<double> acc(out.size(), 0.0);
    int idx = 0;
    for (const auto& p : table) {
        ++idx;
        double fp = f0 * p.r;
        if (fp > 0.45 * kRate) continue;
        double a = p.a * std::pow(tilt, std::log2(p.r)) * (p.r < 1 ? hum : 1.0);
        Phasor osc(fp, c.rng.uni() * kTwoPi);
        // Beating: the partial's two near-degenerate modes drifting in and out of phase.
        Phasor beatOsc(beat * (0.6 + 0.35 * idx), c.rng.uni() * kTwoPi);
        const double depth = idx > 1 ? 0.3 : 0.0;
        double dk = decay * p.d;
        double e = a, mul = std::exp(-kLn1000 / (dk * kRate));
        for (size_t i = 0; i < out.size(); ++i) {
            acc[i] += e * (1.0 + depth * beatOsc.next()) * osc.next();
            e *= mul;
        }
    }
    Svf sb;
    sb.set(std::min(f0 * 4.0, 9000.0), 1.5);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = acc[i] + strike * 1.5 * std::exp(-t / 0.005) * sb.run(c.rng.bip());
    }
}

void renderMetal(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double decay = v["decay"], bright = clamp01(v["bright"]), spread = std::max(v["spread"], 1.1);
    const int count = std::clamp(static_cast<int>(v["count"]), 1, 64);
    const double noise = v["noise"], f0 = c.n.freq;
    Rng layout(c.v.seed ^ 0xA5A5A5A5ull);  // the same partials on every note of this voice
    std::vector<double> acc(out.size(), 0.0);
    for (int k = 0; k <= count; ++k) {
        double r = k == 0 ? 1.0 : 1.0 + (spread - 1.0) * std::pow(layout.uni(), 1.4);
        double a = (k == 0 ? 1.0 : 0.4 + 0.6 * layout.uni()) * std::pow(r, -(1.7 - 1.5 * bright));
        double dk = decay * (k == 0 ? 1.0 : 0.3 + 0.7 * layout.uni()) / std::sqrt(r);
        double fp = f0 * r;
        if (fp > 0.45 * kRate) continue;
        Phasor osc(fp, c.rng.uni() * kTwoPi);
        double e = a, mul = std::exp(-kLn1000 / (dk * kRate));
        for (size_t i = 0; i < out.size(); ++i) {
            acc[i] += e * osc.next();
            e *= mul;
        }
    }
    Burst hit(std::min(1.5 * f0, 9000.0), 0.7, 1.5 * noise, 0.008);
    for (size_t i = 0; i < out.size(); ++i) out[i] = acc[i] * 0.5 + hit.next(c.rng);
}

void renderNoise(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double q = v["q"], low = clamp01(v["low"]), wob = v["wobble"], wr = v["wobblerate"];
    Svf f;
    const double norm = std::sqrt(std::max(q, 0.3));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) f.set(c.freqAt(t) * semis(wob * std::sin(kTwoPi * wr * t)), q);
        double b = f.run(c.rng.bip());
        out[i] = (1 - low) * b * norm + low * f.lp;
    }
}

void renderDrone(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double det = v["detune"], shape = clamp01(v["shape"]), cutoff = v["cutoff"];
    const double wob = v["wobble"], wr = v["wobblerate"];
    double ph[3], sph = 0;
    for (double& p : ph) p = c.rng.uni();
    Svf lp1, lp2;
    double f = c.n.freq;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) {
            f = c.freqAt(t);
            double fc = cutoff * std::pow(2.0, wob * std::sin(kTwoPi * wr * t));
            lp1.set(fc, 0.7);
            lp2.set(fc, 0.7);
        }
        double saw = 0;
        for (int k = 0; k < 3; ++k) {
            double dt = f * std::pow(2.0, det * (k - 1) / 1200.0) / kRate;
            ph[k] += dt;
            if (ph[k] >= 1) ph[k] -= 1;
            saw += 2 * ph[k] - 1 - polyBlep(ph[k], dt);
        }
        sph += kTwoPi * f / kRate;
        if (sph > kTwoPi) sph -= kTwoPi;
        double x = shape * saw / 3.0 + (1 - shape) * std::sin(sph);
        lp1.run(x);
        lp2.run(lp1.lp);
        out[i] = lp2.lp;
    }
}

void renderMeow(NoteCtx& c, std::vector<double>& out) {
    const Voice& v = c.v;
    const double glide = v["glide"], fall = v["fall"], form = v["form"], breath = clamp01(v["breath"]);
    const double gate = std::max(c.n.dur, 0.05);
    // "ny" (nasal, i-like) opening to "a", closing on "n": F1, F2, F3 and loudness along the note.
    struct Shape {
        double u, f1, f2, f3, amp;
    };
    static const Shape path[] = {{0.0, 330, 2300, 3100, 0.35},
                                 {0.15, 450, 2100, 3000, 0.75},
                                 {0.4, 900, 1600, 2900, 1.0},
                                 {0.75, 760, 1300, 2700, 0.85},
                                 {1.0, 330, 1100, 2600, 0.3}};
    Svf f1, f2, f3;
    double ph = 0, sph = 0, amp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = std::min(t / gate, 1.0);
        double st = u < 0.35 ? glide * std::sin(0.5 * kPi * u / 0.35)
                             : glide - (glide + fall) * (0.5 - 0.5 * std::cos(kPi * (u - 0.35) / 0.65));
        double f = c.freqAt(t) * semis(st);
        if (i % 16 == 0) {
            size_t k = 0;
            while (k + 2 < std::size(path) && path[k + 1].u < u) ++k;
            double w = std::clamp((u - path[k].u) / (path[k + 1].u - path[k].u), 0.0, 1.0);
            auto mix = [&](double a, double b) { return a + (b - a) * w; };
            double F1 = mix(path[k].f1, path[k + 1].f1) * form, F2 = mix(path[k].f2, path[k + 1].f2) * form;
            double F3 = mix(path[k].f3, path[k + 1].f3) * form;
            f1.set(F1, F1 / 90.0);
            f2.set(F2, F2 / 130.0);
            f3.set(F3, F3 / 200.0);
            amp = mix(path[k].amp, path[k + 1].amp);
        }
        double dt = f / kRate;
        ph += dt;
        if (ph >= 1) ph -= 1;
        sph += kTwoPi * f / kRate;
        double src = (2 * ph - 1 - polyBlep(ph, dt)) + 0.5 * std::sin(sph) + breath * 2.0 * c.rng.bip();
        out[i] = amp * (f1.run(src) + 0.7 * f2.run(src) + 0.35 * f3.run(src));
    }
}

// How long a note sounds, in seconds, before the common envelope and filters.
double noteSpan(const Voice& v, const Note& n) {
    double rel = v["release"];
    if (v.info->sustained) return n.dur + std::max(rel, 0.005);
    double ring = v["decay"];
    if (rel > 0) ring = std::min(ring, n.dur + rel);
    return std::max(ring, 0.01);
}

size_t noteLength(const Voice& v, const Note& n) { return static_cast<size_t>(std::ceil(noteSpan(v, n) * kRate)); }

// What a source may ask of the renderer, so that no source (a chord of ten thousand notes, a
// line repeated thousands of times) can keep the build busy for minutes: every note costs its
// sounding time to render, and notes that sound together are summed sample by sample.
constexpr double kMaxRenderedSeconds = 1200;  // sum of every note's sounding time, seconds
constexpr size_t kMaxVoicesAtOnce = 64;         // notes sounding at the same instant

// Fails at the line of the first note that goes over a limit.
void checkRenderCost(const Song& song) {
    // Sweep over note starts and ends in time order; an end at the same instant as a start
    // comes first, so notes played one after another never count as overlapping.
    struct Edge {
        double t;
        int delta;
        int line;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * song.notes.size());
    for (const Note& n : song.notes) {
        edges.push_back({n.start, +1, n.line});
        edges.push_back({n.start + noteSpan(song.voices[n.voice], n), -1, n.line});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return a.t < b.t || (a.t == b.t && a.delta < b.delta);
    });
    size_t sounding = 0;
    for (const Edge& e : edges) {
        if (e.delta < 0) {
            --sounding;
            continue;
        }
        if (++sounding > kMaxVoicesAtOnce) {
            std::ostringstream msg;
            msg << sounding << " notes sound at once at " << e.t << "s, over the limit of " << kMaxVoicesAtOnce
                << " simultaneous notes";
            fail(e.line, msg.str());
        }
    }
    double total = 0;
    for (const Note& n : song.notes) {
        total += noteSpan(song.voices[n.voice], n);
        if (total > kMaxRenderedSeconds) {
            std::ostringstream msg;
            msg << "the notes up to here sound for " << static_cast<long>(total) << " s in all, over the limit of "
                << kMaxRenderedSeconds << " s of rendered notes";
            fail(n.line, msg.str());
        }
    }
}

std::vector<double> renderNote(const Voice& v, const Note& n, uint64_t noteSeed) {
    const size_t len = noteLength(v, n);
    std::vector<double> out(len, 0.0);
    NoteCtx c{v, n, Rng(v.seed ^ (noteSeed * 0xD1B54A32D192ED03ull))};
    switch (v.info->kind) {
        case Kind::Pluck: renderPluck(c, out); break;
        case Kind::Taiko: renderTaiko(c, out); break;
        case Kind::Block: renderBlock(c, out); break;
        case Kind::Flute: renderFlute(c, out); break;
        case Kind::Bell: renderBell(c, out); break;
        case Kind::Metal: renderMetal(c, out); break;
        case Kind::Noise: renderNoise(c, out); break;
        case Kind::Drone: renderDrone(c, out); break;
        case Kind::Meow: renderMeow(c, out); break;
    }
    // Common envelope: attack (never a hard step), release after the written length, filters.
    const double attack = std::max(v["attack"], 0.0005), rel = v["release"];
    const double gain = v["vol"] * n.vel;
    const bool useLp = v["lp"] > 0, useHp = v["hp"] > 0;
    Svf lp, hp;
    if (useLp) lp.set(v["lp"], 0.707);
    if (useHp) hp.set(v["hp"], 0.707);
    const size_t fadeLen = std::min<size_t>(len, static_cast<size_t>(0.003 * kRate));
    for (size_t i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate;
        double e = gain;
        if (t < attack) {
            double s = std::sin(0.5 * kPi * t / attack);
            e *= s * s;
        }
        if (rel > 0 && t > n.dur) e *= std::exp(-kLn1000 * (t - n.dur) / rel);
        if (i + fadeLen >= len) e *= static_cast<double>(len - i) / static_cast<double>(fadeLen + 1);
        double x = out[i];
        if (useLp) {
            lp.run(x);
            x = lp.lp;
        }
        if (useHp) {
            hp.run(x);
            x = hp.hp;
        }
        out[i] = x * e;
    }
    return out;
}

// Mono room in the Schroeder/Moorer style: damped parallel combs into series all-passes.
std::vector<double> reverb(const std::vector<double>& in, double rt60) {
    static const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int apLen[4] = {556, 441, 341, 225};
    const size_t pre = static_cast<size_t>(0.015 * kRate);
    std::vector<double> wet(in.size(), 0.0);
    for (int k = 0; k < 8; ++k) {
        std::vector<double> buf(combLen[k], 0.0);
        double g = std::pow(10.0, -3.0 * combLen[k] / (kRate * rt60)), store = 0, damp = 0.3;
        size_t p = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            double x = i >= pre ? in[i - pre] : 0.0;
            double y = buf[p];
            store = y * (1 - damp) + store * damp;
            buf[p] = x + store * g;
            if (++p == buf.size()) p = 0;
            wet[i] += y * 0.125;
        }
    }
    for (int k = 0; k < 4; ++k) {
        std::vector<double> buf(apLen[k], 0.0);
        size_t p = 0;
        for (double& s : wet) {
            double b = buf[p];
            double y = -s + b;
            buf[p] = s + b * 0.5;
            if (++p == buf.size()) p = 0;
            s = y;
        }
    }
    return wet;
}

std::vector<double> render(const Song& song) {
    // Each note is mixed in as soon as it is rendered, so memory stays at one note's length.
    size_t end = 0;
    for (const Note& n : song.notes)
        end = std::max(end, static_cast<size_t>(std::lround(n.start * kRate)) + noteLength(song.voices[n.voice], n));
    double tail = song.revMix > 0 ? song.revTime + 0.05 : 0.0;
    auto total = std::max(end, static_cast<size_t>(std::ceil(song.loop * kRate))) +
                 static_cast<size_t>(std::ceil(tail * kRate)) + 1;
    std::vector<double> dry(total, 0.0), send(total, 0.0);
    for (size_t i = 0; i < song.notes.size(); ++i) {
        const Note& n = song.notes[i];
        const Voice& v = song.voices[n.voice];
        auto at = static_cast<size_t>(std::lround(n.start * kRate));
        std::vector<double> buf = renderNote(v, n, i + 1);
        const double rev = v["rev"];
        for (size_t j = 0; j < buf.size(); ++j) {
            dry[at + j] += buf[j];
            send[at + j] += buf[j] * rev;
        }
    }
    if (song.revMix > 0) {
        auto wet = reverb(send, song.revTime);
        for (size_t i = 0; i < total; ++i) dry[i] += song.revMix * wet[i];
    }

    std::vector<double> mix;
    if (song.loop > 0) {
        // Music: everything that rings past the end is what the start hears on the next pass.
        auto L = static_cast<size_t>(std::lround(song.loop * kRate));
        mix.assign(L, 0.0);
        for (size_t i = 0; i < total; ++i) mix[i % L] += dry[i];
    } else {
        double peak = 0;
        for (double s : dry) peak = std::max(peak, std::abs(s));
        size_t len;
        if (song.length > 0) {
            len = static_cast<size_t>(std::lround(song.length * kRate));
        } else {
            len = 1;
            for (size_t i = total; i-- > 0;)
                if (std::abs(dry[i]) > peak * 1e-3) {
                    len = i + 1;
                    break;
                }
        }
        mix.assign(len, 0.0);
        for (size_t i = 0; i < len && i < total; ++i) mix[i] = dry[i];
        double fade = song.length > 0 ? song.fade : 0.01;
        auto fl = std::min(len, static_cast<size_t>(fade * kRate) + 1);
        for (size_t i = 0; i < fl; ++i) mix[len - 1 - i] *= static_cast<double>(i) / static_cast<double>(fl);
    }

    // DC blocker; a loop runs it over two passes and keeps the second, so it stays periodic.
    {
        double x1 = 0, y1 = 0, R = 1.0 - kTwoPi * 10.0 / kRate;
        int passes = song.loop > 0 ? 2 : 1;
        for (int p = 0; p < passes; ++p)
            for (double& s : mix) {
                double y = s - x1 + R * y1;
                x1 = s;
                y1 = y;
                if (p == passes - 1) s = y;
            }
    }
    return mix;
}

// Normalise to the peak target, with optional tanh drive, and quantise with rounding.
std::vector<int16_t> finish(const Song& song, std::vector<double> mix) {
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    if (peak < 1e-9) throw SourceError{0, "renders silence"};
    for (double& s : mix) s /= peak;
    if (song.driveDb > 0) {
        double g = std::pow(10.0, song.driveDb / 20.0), tg = std::tanh(g);
        for (double& s : mix) s = std::tanh(g * s) / tg;
    }
    const double target = std::pow(10.0, song.peakDb / 20.0) * 32767.0;
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * target), -32767l, 32767l));
    return pcm;
}

void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

// RIFF/WAVE: fmt, data, then (music only) a 'smpl' chunk marking the whole file as the loop.
// The loop chunk comes after the data so that loaders which only expect fmt+data still work.
std::string wavBytes(const std::vector<int16_t>& pcm, bool loop) {
    std::string b;
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    const uint32_t smplBytes = loop ? 8 + 36 + 24 : 0;
    b += "RIFF";
    put32(b, 4 + (8 + 16) + (8 + dataBytes) + smplBytes);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (int16_t s : pcm) put16(b, static_cast<uint16_t>(s));
    if (loop) {
        b += "smpl";
        put32(b, 36 + 24);
        put32(b, 0);                            // manufacturer
        put32(b, 0);                            // product
        put32(b, 1000000000u / kRate);          // sample period, ns
        put32(b, 60);                           // unity note
        put32(b, 0);                            // pitch fraction
        put32(b, 0);                            // SMPTE format
        put32(b, 0);                            // SMPTE offset
        put32(b, 1);                            // one loop
        put32(b, 0);                            // sampler data
        put32(b, 0);                            // cue id
        put32(b, 0);                            // forward loop
        put32(b, 0);                            // start
        put32(b, static_cast<uint32_t>(pcm.size() - 1));  // end (inclusive)
        put32(b, 0);                            // fraction
        put32(b, 0);                            // play forever
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sfxgen INPUT.sfx OUTPUT.wav\n";
        return 2;
    }
    const std::string inPath = argv[1], outPath = argv[2];
    std::ifstream in(inPath);
    if (!in) {
        std::cerr << inPath << ": cannot open\n";
        return 1;
    }
    try {
        Song song = parseSource(in);
        checkRenderCost(song);
        auto pcm = finish(song, render(song));
        std::string bytes = wavBytes(pcm, song.loop > 0);
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::cerr << outPath << ": cannot write\n";
            std::remove(outPath.c_str());
            return 1;
        }
    } catch (const SourceError& e) {
        if (e.line > 0) std::cerr << inPath << ":" << e.line << ": " << e.what << "\n";
        else std::cerr << inPath << ": " << e.what << "\n";
        return 1;
    }
    return 0;
}
