// The generated sounds: every clip the game plays is built, is a WAV the mixer can read, is
// audible, and is of its kind (short effects; long, seamlessly looping music). And sfxgen, the
// generator, refuses a broken source with "FILE:LINE: what" instead of writing a bad sound.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/app.h"
#include "platform/storage/assets.h"

using namespace gp;

namespace {

std::string soundDir() {
    if (const char* d = std::getenv("GRIMPAW_SOUND_DIR"); d && *d) return d;
    return GRIMPAW_TEST_SOUND_DIR;
}

std::string sfxgenPath() {
#ifdef GRIMPAW_SFXGEN
    return GRIMPAW_SFXGEN;
#else
    return soundDir() + "/sfxgen";
#endif
}

// Every clip the game names: the effects of the manager, the run, the alerts, the straw doll
// and the tutorial, and the music of the title screen and the four modes.
const char* const kEffects[] = {
    "cout_down", "game_start", "time_add", "nyan", "se_kodoku", "se_kodoku_", "se_arart_5_1",
    "se_arart_5_2", "miss", "syakin", "kie", "Hit", "se_start", "kati", "bon", "usinokokuEnd1",
    "usinokokuEnd2", "feel", "kugi1", "kugi2", "kugi3", "nice",
};
const char* const kMusic[] = {
    "music_title", "music_mode1", "music_mode2", "music_mode3", "music_mode4_1", "music_mode4_2", "music_mode4_3",
};

struct Wav {
    std::string error;  // empty when the file is a valid 16-bit PCM mono/stereo WAV
    int rate = 0, channels = 0;
    std::vector<double> samples;  // first channel, -1..1
    bool hasLoop = false;
    uint32_t loopStart = 0, loopEnd = 0;
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

uint32_t le32(const std::string& b, size_t p) {
    return static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8 | static_cast<uint8_t>(b[p + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[p + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8);
}

// A strict reader: the RIFF size must match the file, chunks must fit, fmt must be PCM 16-bit.
Wav readWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")) return w.error = "not RIFF/WAVE", w;
    if (le32(b, 4) + 8 != b.size()) return w.error = "RIFF size does not match the file", w;
    bool fmt = false, data = false;
    int bits = 0;
    for (size_t p = 12; p + 8 <= b.size();) {
        std::string id = b.substr(p, 4);
        uint32_t size = le32(b, p + 4);
        if (p + 8 + size > b.size()) return w.error = "chunk '" + id + "' runs past the end", w;
        size_t c = p + 8;
        if (id == "fmt ") {
            if (size < 16 || le16(b, c) != 1) return w.error = "fmt is not PCM", w;
            w.channels = le16(b, c + 2);
            w.rate = static_cast<int>(le32(b, c + 4));
            bits = le16(b, c + 14);
            fmt = true;
        } else if (id == "data") {
            if (!fmt) return w.error = "data before fmt", w;
            if (bits != 16 || w.channels < 1) return w.error = "not 16-bit", w;
            for (size_t i = 0; i + 2 * w.channels <= size; i += 2 * w.channels)
                w.samples.push_back(static_cast<int16_t>(le16(b, c + i)) / 32768.0);
            data = true;
        } else if (id == "smpl" && size >= 36 + 24 && le32(b, c + 28) >= 1) {
            w.hasLoop = true;
            w.loopStart = le32(b, c + 36 + 8);
            w.loopEnd = le32(b, c + 36 + 12);
        }
        p += 8 + size + (size & 1);
    }
    if (!fmt || !data) w.error = "missing fmt or data";
    else if (w.rate < 8000) w.error = "implausible sample rate";
    return w;
}

double peak(const std::vector<double>& s, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}
double rmsDb(const std::vector<double>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return 10 * std::log10(sum / std::max<size_t>(1, to - from) + 1e-20);
}

TEST(Sounds, EveryEffectIsAShortAudibleWav) {
    Assets assets(findDataDirs(executableDir()).assets, soundDir());
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(assets.hasClip(name)) << assets.clipPath(name);
        Wav w = readWav(assets.clipPath(name));
        ASSERT_EQ(w.error, "");
        EXPECT_GT(w.seconds(), 0.05);
        EXPECT_LT(w.seconds(), 4.0);
        EXPECT_FALSE(w.hasLoop);
        EXPECT_GT(peak(w.samples, 0, w.samples.size()), 0.5);   // normalised, not near-silent
        EXPECT_GT(rmsDb(w.samples, 0, w.samples.size()), -40.0);
        EXPECT_LT(std::abs(w.samples.back()), 0.01);            // faded out, no click at the end
    }
}

TEST(Sounds, EveryMusicIsALongSeamlessLoop) {
    Assets assets(findDataDirs(executableDir()).assets, soundDir());
    for (const char* name : kMusic) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(assets.hasClip(name)) << assets.clipPath(name);
        Wav w = readWav(assets.clipPath(name));
        ASSERT_EQ(w.error, "");
        const auto& s = w.samples;
        EXPECT_GT(w.seconds(), 10.0);
        EXPECT_LT(w.seconds(), 60.0);
        ASSERT_TRUE(w.hasLoop);
        EXPECT_EQ(w.loopStart, 0u);
        EXPECT_EQ(w.loopEnd, s.size() - 1);
        // Audible all the way through: no stretch of two seconds falls silent.
        for (size_t at = 0; at + 2 * w.rate <= s.size(); at += w.rate)
            EXPECT_GT(rmsDb(s, at, at + 2 * w.rate), -45.0) << "silent near " << at / w.rate << " s";
        // Seamless: the step from the last sample to the first is no bigger than the steps just
        // before it. Sound cut off at the end instead of carried round shows as a click here.
        double before = 0;
        for (size_t i = s.size() - w.rate / 100; i < s.size(); ++i) before = std::max(before, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), 1.5 * before);
    }
}

struct ToolRun {
    int status;
    std::string err;
};

ToolRun sfxgen(const std::string& dir, const std::string& source, const std::string& out) {
    const std::string src = dir + "/bad.sfx", err = dir + "/stderr.txt";
    std::ofstream(src) << source;
    std::string cmd = "'" + sfxgenPath() + "' '" + src + "' '" + out + "' 2>'" + err + "'";
    int st = std::system(cmd.c_str());
    std::ifstream e(err);
    std::stringstream ss;
    ss << e.rdbuf();
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ss.str()};
}

TEST(Sfxgen, RejectsABrokenSourceWithFileAndLine) {
    ASSERT_TRUE(std::filesystem::exists(sfxgenPath())) << sfxgenPath();
    const std::string dir = test::tempDir("sfxgen");
    struct Case {
        const char* source;
        int line;
        const char* says;
    } cases[] = {
        {"voice a pluck\nplay a : 1 2 q\n", 2, "bad note 'q'"},
        {"# a comment\nvoice a kazoo\n", 2, "unknown kind 'kazoo'"},
        {"voice a pluck\n\nplay b : 1\n", 3, "unknown voice 'b'"},
        {"voice a pluck decay=99\n", 1, "decay must be"},
        {"tempo 90\nloop 4\nvoice a pluck\nplay a at 4 : 1\n", 4, "loop end"},
        {"voice a pluck\nplay a : 99999999999999999999\n", 2, "degree too large"},  // once an abort
        {"voice a flute\nplay a x99999999 : 1\n", 2, "repeat count"},                 // once out of memory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string out = dir + "/out.wav";
        ToolRun r = sfxgen(dir, c.source, out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(dir + "/bad.sfx:" + std::to_string(c.line) + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::filesystem::remove_all(dir);
}

// Sources that parse but would keep the build rendering for minutes fail at once, at the line
// that goes over the limit, naming it.
TEST(Sfxgen, RefusesASourceThatWouldRenderForMinutes) {
    const std::string dir = test::tempDir("sfxgen");
    std::string chord = "1";
    for (int i = 1; i < 10000; ++i) chord += "+1";
    std::string longNotes = "loop 120\nvoice a drone\n";
    for (int i = 0; i < 30; ++i) longNotes += "play a at " + std::to_string(i) + "s : 1:110s\n";
    struct Case {
        std::string source;
        int line;
        const char* says;
    } cases[] = {
        {"voice a pluck\nplay a : " + chord + "\n", 2, "over the limit of 64 simultaneous notes"},
        {"loop 120\nvoice a pluck\nplay a x10000 : 1:0.001s 2 3 4 5 6 7 8 9 10\n", 3, "over the limit of 64"},
        {"loop 120\nvoice a drone release=1.5\nplay a x1000 : 1:0.119s\n", 3, "over the limit of 1200 s of rendered notes"},
        {longNotes, 13, "over the limit of 1200 s of rendered notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 80));
        const std::string out = dir + "/out.wav";
        ToolRun r = sfxgen(dir, c.source, out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(dir + "/bad.sfx:" + std::to_string(c.line) + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::filesystem::remove_all(dir);
}

TEST(Sfxgen, SharpsAreNotCommentsAndOutputIsReproducible) {
    const std::string dir = test::tempDir("sfxgen");
    // F#4 and the sharp degree #4 are notes; "# ..." after them is a comment.
    const char* src = "scale in D4\nvoice a pluck\nplay a : F#4 #4:1/2 1 # the rest is a comment\n";
    ToolRun first = sfxgen(dir, src, dir + "/a.wav"), second = sfxgen(dir, src, dir + "/b.wav");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    Wav w = readWav(dir + "/a.wav");
    ASSERT_EQ(w.error, "");
    EXPECT_GT(w.seconds(), 2.5);  // three notes, the last from 1.5 s, ringing on
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(bytes(dir + "/a.wav"), bytes(dir + "/b.wav"));
    std::filesystem::remove_all(dir);
}

}  // namespace
