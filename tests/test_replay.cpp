// Replays: runs recorded by the game re-simulate to the same run, every mode and the straw-doll
// stage included, drawn or not; a run recorded in a real window (uneven frame times, a focus
// loss and the pause it opens) re-simulates headless to the score its results showed; and a
// changed, damaged or foreign replay is refused with its reason and exit code, never turned into
// a score. The best run is kept with the best score, and the ranking's control plays it back.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay.h"
#include "harness.h"
#include "platform/app.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "replay/replay.h"
#include "replay/replay_tool.h"
#include "state/game_manager.h"

using namespace gp;
using grimpaw::Replay;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the game binary with `args`, headless, and collects what it printed.
Result game(const std::string& args) {
    std::string errDir = test::tempDir("err"), errFile = errDir + "/stderr.txt";
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" GRIMPAW_BINARY "' " + args + " 2>'" + errFile + "'";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(errFile);
    std::stringstream ss;
    ss << f.rdbuf();
    r.err = ss.str();
    fs::remove_all(errDir);
    return r;
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) v.push_back(l);
    return v;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> v;
    std::error_code ec;
    for (auto& f : fs::directory_iterator(dir, ec)) v.push_back(f.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A save where the story is seen and, with `cursed`, every ending collected (the fourth mode open).
std::string saveFor(int mode, bool cursed = false) {
    std::map<std::string, int> keys{{"STORY", 1}, {"STARTSUB", 1}, {"SUB", 1}, {"MODE", mode}};
    if (cursed)
        for (const char* k : {"STILL1", "STILL2", "STILL3", "STILL4"}) keys[k] = 1;
    return test::savedDir(keys);
}

// Re-simulates `r` in this process as `grimpaw --replay` does, on an engine that draws (text,
// pictures rasterised as they are first drawn, the unchanged-frame check) every
// kDrawEvery-th frame, or has no renderer at all.
constexpr int kDrawEvery = 30;  // frames: the software renderer takes milliseconds a frame
struct ReSim {
    std::string line, error;
    bool sawStrawDoll = false;
};
ReSim resimulate(const Replay& r, bool draw) {
    test::Harness h({}, 1, draw);
    Engine& e = h.e();
    e.loadSceneNow("Game");
    grimpaw::AutoPlayer::Settings s;
    s.watch = true;
    s.out = nullptr;
    grimpaw::AutoPlayer player(s);
    grimpaw::ReplayDriver d(r, false, false);
    d.onPress = [&](Engine& en, Vec2 p) { player.noteTap(en, p); };
    d.onStarted = [&](Engine& en) { player.frame(en); };
    ReSim out;
    for (int i = 0; i < 60 * 1800 && !player.done() && d.state() != grimpaw::ReplayDriver::State::Failed; ++i) {
        if (draw) e.setDrawEnabled(i % kDrawEvery == 0);
        e.frame(d.nextFrame(e));
        player.frame(e);
        if (GameObject* w = e.find("Run/Wara"); w && w->activeInHierarchy()) out.sawStrawDoll = true;
    }
    out.error = d.error();
    if (!player.records().empty()) out.line = grimpaw::toJson(player.records()[0]);
    return out;
}

}  // namespace

// What --replays leaves re-simulates to the lines the runs printed, three times alike, in every
// mode; re-simulated here with every frame drawn and with no renderer at all, it comes out the
// same, so nothing that only draws takes from the random generator or changes the run.
TEST(Replay, EveryModeReSimulatesToItsRunThreeTimesOverDrawnOrNot) {
    struct Case {
        int mode, seed, runs;
        bool cursed;
    };
    for (Case c : {Case{0, 7, 3, false}, Case{1, 4, 1, false}, Case{2, 5, 1, false}, Case{3, 6, 1, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        std::string data = saveFor(c.mode, c.cursed), dir = test::tempDir("replays");
        Result rec = game("--headless --autoplay --data-dir '" + data + "' --mode " + std::to_string(c.mode) +
                             " --runs " + std::to_string(c.runs) + " --seed " + std::to_string(c.seed) + " --replays '" + dir + "'");
        ASSERT_EQ(rec.status, 0) << rec.err;
        auto played = lines(rec.out);
        auto files = filesIn(dir);
        ASSERT_EQ(played.size(), (size_t)c.runs);
        ASSERT_EQ(files.size(), (size_t)c.runs) << "a replay of every run";
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_LT(fs::file_size(files[i]), 100u * 1024) << "a run of a few minutes is well under 100 KB";
            for (int k = 0; k < (i == 0 ? 3 : 1); ++k) {
                Result again = game("--replay '" + files[i] + "'");
                EXPECT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(lines(again.out), std::vector<std::string>{played[i]}) << files[i];
            }
        }
        if (c.mode == 0 || c.mode == 3) {
            std::string error;
            auto r = grimpaw::readReplayFile(files[0], error);
            ASSERT_TRUE(r) << error;
            ReSim drawn = resimulate(*r, true), bare = resimulate(*r, false);
            EXPECT_EQ(drawn.line, played[0]) << drawn.error;
            EXPECT_EQ(bare.line, played[0]) << bare.error;
            if (c.mode == 3) EXPECT_TRUE(drawn.sawStrawDoll) << "the curse run reaches its straw-doll stage";
        }
        fs::remove_all(dir);
        fs::remove_all(data);
    }
}

// Each change a cheat or a damaged disk makes is refused with its reason and its exit code: no
// JSON line, never a score.
TEST(Replay, AChangedDamagedOrForeignReplayIsRefusedWithItsReasonAndExitCode) {
    std::string data = saveFor(0), dir = test::tempDir("replays");
    Result rec = game("--headless --autoplay --data-dir '" + data + "' --seed 9 --replays '" + dir + "'");
    ASSERT_EQ(rec.status, 0) << rec.err;
    auto files = filesIn(dir);
    ASSERT_EQ(files.size(), 1u);
    std::string bytes = readAll(files[0]), error;
    auto original = grimpaw::decodeReplay(bytes, error);
    ASSERT_TRUE(original) << error;
    ASSERT_EQ(grimpaw::encodeReplay(*original), bytes) << "a replay reads back as it was written";

    auto changed = [&](auto change) {
        Replay r = *original;
        change(r);
        return grimpaw::encodeReplay(r);
    };
    // A press in the middle of the run, moved across the jar (with the move and release around it).
    auto moveTap = [](Replay& r) {
        int downs = 0;
        for (size_t f = r.frames.size() / 2; f < r.frames.size(); ++f)
            for (auto& ev : r.frames[f].events)
                if (ev.kind == Input::Event::Down && ++downs == 1) {
                    for (auto& other : r.frames[f].events) other.p.x += other.p.x > 0 ? -150 : 150;
                    return;
                }
    };
    std::string other = bytes;
    other[4] = 2;  // the format's version
    std::string random(600, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = (char)((i * 131 + 7) & 255);
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"a tap moved", changed(moveTap), grimpaw::kReplayChanged, "the replay was changed"},
        {"a frame time changed", changed([](Replay& r) { r.frames[r.frames.size() / 3].dt *= 3; }), grimpaw::kReplayChanged,
         "the replay was changed"},
        {"the score edited", changed([](Replay& r) { r.score += 1; }), grimpaw::kReplayChanged, "the replay says mode 0, score"},
        {"the seed edited", changed([](Replay& r) { r.seed ^= 1; }), grimpaw::kReplayChanged, "the replay was changed"},
        {"another version", changed([](Replay& r) { r.gameVersion = "0.0.0"; }), grimpaw::kReplayUnreadable,
         "recorded by Grimpaw 0.0.0"},
        {"another build", changed([](Replay& r) { r.build = "0123456789abcdef"; }), grimpaw::kReplayUnreadable,
         "another build of Grimpaw"},
        {"truncated", bytes.substr(0, bytes.size() / 2), grimpaw::kReplayUnreadable, "checksum does not match"},
        {"a byte changed", [&] { std::string b = bytes; b[b.size() / 2] ^= 0x10; return b; }(), grimpaw::kReplayUnreadable,
         "checksum does not match"},
        {"another format", other, grimpaw::kReplayUnreadable, "format 2"},
        {"random bytes", random, grimpaw::kReplayUnreadable, "not a Grimpaw replay"},
        {"an empty file", "", grimpaw::kReplayUnreadable, "not a Grimpaw replay"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/changed.replay";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Result r = game("--replay '" + path + "'");
        EXPECT_EQ(r.status, c.code) << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << " printed " << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    }
    Result missing = game("--replay '" + dir + "/none.replay'");
    EXPECT_EQ(missing.status, grimpaw::kReplayUnreadable);
    EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
    fs::remove_all(dir);
    fs::remove_all(data);
}
