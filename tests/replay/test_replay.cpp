// Replays: runs recorded by the game re-simulate to the same run, every mode and the straw-doll
// stage included, drawn or not; a run recorded in a real window (uneven frame times, a focus
// loss and the pause it opens) re-simulates headless to the score its results showed; and a
// changed, damaged or foreign replay is refused with its reason and exit code, never turned into
// a score. The best run is kept with the best score, and the ranking's control plays it back.
#include <cmath>
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay_player.h"
#include "app/replay_tool.h"
#include "harness.h"
#include "platform/core/app.h"
#include "platform/core/build_id.h"
#include "platform/storage/store.h"
#include "platform/core/window.h"
#include "ranking/score_board.h"
#include "ranking/watch_control.h"
#include "platform/core/ui.h"
#include "replay/best_runs.h"
#include "replay/recorder.h"
#include "replay/replay_driver.h"
#include "replay/replay_format.h"
#include "replay/replay_watch.h"
#include "state/game_manager.h"

using namespace gp;
using grimpaw::Replay;
using gp::test::EnvVar;
using gp::test::Xvfb;

namespace {

namespace fs = std::filesystem;

using Result = gp::test::GameRun;
// Runs the game binary with `args`, headless, and collects what it printed.
Result game(const std::string& args) { return gp::test::runGame(args); }

std::vector<std::string> lines(const std::string& s) { return gp::test::nonEmptyLines(s); }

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

// The line --replay printed for the run the autoplay line `played` reports: the same run (mode,
// score, play time and what the watch counted), with who played it and what the file holds.
void expectSameRun(const std::string& replayLine, const std::string& played, const Replay& r) {
    auto got = nlohmann::json::parse(replayLine), want = nlohmann::json::parse(played);
    for (const char* k : {"mode", "score", "rank", "chains", "misses", "largest_chain"}) EXPECT_EQ(got[k], want[k]) << k;
    EXPECT_EQ(got["playTime"], want["play_time"]);
    EXPECT_EQ(got["name"], r.name);
    EXPECT_EQ(got["ticket"], "");
    EXPECT_EQ(got["seed"], std::to_string(r.seed));
    EXPECT_EQ(got["autoplay"], true);
    EXPECT_EQ(got["frames"], r.frames.size());
    EXPECT_NEAR(got["seconds"].get<double>(), r.seconds(), 0.006);
    std::string play = got["play"];
    EXPECT_EQ(play.size(), 64u);
    EXPECT_EQ(play.find_first_not_of("0123456789abcdef"), std::string::npos) << play;
}

// A replay file put together by hand, for what the game never writes: the header as the game
// writes it for a run of `score` in mode 0 with no frames, then the pauses and frame records
// given here, and the checksum.
struct Crafted {
    int score = 0;
    float playTime = 0;
    std::vector<grimpaw::Replay::PauseChange> pauses;
    uint64_t frames = 0;
    std::string records;

    static void varint(std::string& o, uint64_t v) {
        for (; v >= 0x80; v >>= 7) o.push_back((char)(v | 0x80));
        o.push_back((char)v);
    }
    static uint64_t zigzag(int64_t v) { return ((uint64_t)v << 1) ^ (uint64_t)(v >> 63); }
    // A frame whose time is the last one's plus `ticks` (0.1 ms each), with `events` to follow.
    Crafted& frame(int64_t ticks, uint64_t events = 0) {
        varint(records, events << 2 | 1);
        varint(records, zigzag(ticks));
        ++frames;
        return *this;
    }
    Crafted& rawFrame(float dt, uint64_t events = 0) {  // a frame whose time is stored as its bits
        varint(records, events << 2 | 3);
        uint32_t bits;
        std::memcpy(&bits, &dt, 4);
        for (int i = 0; i < 4; ++i) records.push_back((char)(bits >> (8 * i)));
        ++frames;
        return *this;
    }
    Crafted& repeat(uint64_t n) {  // n more frames of the last one's time, no events
        varint(records, n << 2);
        frames += n;
        return *this;
    }
    Crafted& press(int64_t dx, int64_t dy) {  // a press, moved by (dx, dy) grid steps
        records += '\0';
        records += '\0';
        varint(records, zigzag(dx));
        varint(records, zigzag(dy));
        return *this;
    }
    Crafted& key() {  // a Backspace
        varint(records, (uint64_t)Input::Event::Back);
        return *this;
    }
    std::string bytes() const {
        Replay r;
        r.gameVersion = kVersion;
        r.sources = sourcesIdentity();
        r.score = score;
        r.playTime = playTime;
        std::string b = grimpaw::encodeReplay(r);
        b.resize(b.size() - 8 - 2);  // the checksum, and no pauses and no frames
        varint(b, pauses.size());
        uint32_t last = 0;
        for (auto& p : pauses) {
            varint(b, p.frame - last);
            last = p.frame;
            b.push_back(p.on ? 1 : 0);
        }
        varint(b, frames);
        b += records;
        uint64_t sum = grimpaw::replayChecksum(b);
        for (int i = 0; i < 8; ++i) b.push_back((char)(sum >> (8 * i)));
        return b;
    }
};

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
            std::string error;
            auto recorded = grimpaw::readReplayFile(files[i], error);
            ASSERT_TRUE(recorded) << error;
            EXPECT_TRUE(recorded->autoplay) << "the autoplay player's runs say so";
            EXPECT_EQ(recorded->name, grimpaw::GameManager::kDefaultName) << "the name the run was played under";
            std::string first;
            for (int k = 0; k < (i == 0 ? 3 : 1); ++k) {
                Result again = game("--replay '" + files[i] + "'");
                EXPECT_EQ(again.status, 0) << again.err;
                auto out = lines(again.out);
                ASSERT_EQ(out.size(), 1u) << again.out;
                expectSameRun(out[0], played[i], *recorded);
                if (k == 0) first = out[0];
                EXPECT_EQ(out[0], first) << "the same line every time";
            }
            // Without re-simulating: the same line, but for what only the watch counts.
            Result info = game("--replay-info '" + files[i] + "'");
            EXPECT_EQ(info.status, 0) << info.err;
            EXPECT_EQ(lines(info.out), std::vector<std::string>{first.substr(0, first.find(",\"rank\"")) + "}"});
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
    std::string newer = bytes, older = bytes;
    newer[4] = 3;  // the format's version
    older[4] = 1;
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
        {"a pause the run does not take", changed([](Replay& r) { r.pauses = {{10, true}, {20, false}}; }),
         grimpaw::kReplayChanged, "the run pauses differently from the replay"},
        {"another version", changed([](Replay& r) { r.gameVersion = "0.0.0"; }), grimpaw::kReplayUnreadable,
         "recorded by Grimpaw 0.0.0"},
        {"other sources (a digit of their identity changed)", changed([](Replay& r) { r.sources[7] ^= 1; }),
         grimpaw::kReplayUnreadable, "made from other sources"},
        {"truncated", bytes.substr(0, bytes.size() / 2), grimpaw::kReplayUnreadable, "checksum does not match"},
        {"a byte changed", [&] { std::string b = bytes; b[b.size() / 2] ^= 0x10; return b; }(), grimpaw::kReplayUnreadable,
         "checksum does not match"},
        {"a newer format", newer, grimpaw::kReplayUnreadable, "a replay of format 3"},
        {"an older format", older, grimpaw::kReplayUnreadable, "made by an older version of the game"},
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
        if (c.code == grimpaw::kReplayUnreadable) {
            Result info = game("--replay-info '" + path + "'");
            EXPECT_EQ(info.status, c.code) << c.what << " (--replay-info): " << info.err;
            EXPECT_TRUE(info.out.empty()) << c.what << " (--replay-info) printed " << info.out;
        }
    }
    Result missing = game("--replay '" + dir + "/none.replay'");
    EXPECT_EQ(missing.status, grimpaw::kReplayUnreadable);
    EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
    fs::remove_all(dir);
    fs::remove_all(data);
}

namespace {

void pushWindowEvent(Uint8 what) {
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 1000 && !w; ++id) w = SDL_GetWindowFromID(id);
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = w ? SDL_GetWindowID(w) : 0;
    ev.window.event = what;
    SDL_PushEvent(&ev);
}

Uint32 focusBack(Uint32, void*) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    return 0;
}

bool shown(Engine& e, const char* path) {
    GameObject* o = e.find(path);
    return o && o->activeInHierarchy();
}

}  // namespace

// The autoplay player in a real window: measured, uneven frame times, and a focus loss a few
// seconds into the run that pauses it until the overlay's Resume. The run's replay re-simulates
// headless to the score the results showed, and the same line.
TEST(Replay, ARunInARealWindowWithAFocusLossReSimulatesHeadlessToItsResults) {
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start (tools/setup installs it)";
    EnvVar display("DISPLAY", x.display), video("SDL_VIDEODRIVER", "x11"), audio("SDL_AUDIODRIVER", "dummy");
    std::string dir = saveFor(0);
    AppOptions o;
    o.dataDir = dir;
    o.configFile = dir + "/no-config.json";
    o.seed = 3;
    o.seedGiven = true;
    o.scene = "Game";
    grimpaw::AutoPlayer::Settings s;
    s.out = nullptr;
    s.playSeconds = 6;  // then the run ends by itself as its time runs out
    auto player = std::make_shared<grimpaw::AutoPlayer>(s);
    double runSince = -1;
    int focusStep = 0;  // 0 playing, 1 focus lost, 2 paused and resumed
    bool go = true;
    int rc = runApp(o, {[&](Engine& e) {
        if (shown(e, "Run") && runSince < 0) runSince = e.clock.time;
        if (focusStep == 0 && runSince >= 0 && e.clock.time - runSince > 8) {
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            SDL_AddTimer(300, focusBack, nullptr);
            focusStep = 1;
        }
        if (focusStep == 1) {
            if (e.paused() && shown(e, "Pause/Overlay") && !e.window->paused()) {
                e.input->tap(e.find("Pause/Overlay/Resume"));
                focusStep = 2;
            }
            return true;
        }
        go = player->frame(e);
        return go;
    }});
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(player->exitCode(), 0);
    ASSERT_EQ(player->records().size(), 1u);
    ASSERT_EQ(focusStep, 2) << "the focus was lost in the run and the pause resumed";
    const auto& r = grimpaw::Replays::get().lastRun();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->score, player->records()[0].score);
    EXPECT_TRUE(r->autoplay);
    std::set<float> times;
    bool focusLost = false;
    int still = 0;
    for (auto& f : r->frames) {
        if (f.dt > 0) times.insert(f.dt);
        still += f.dt == 0;
        for (auto& ev : f.events) focusLost = focusLost || ev.kind == Input::Event::FocusLost;
    }
    // Measured, not a fixed step: a window paced to its display still varies by a tick or more
    // (frame times are kept to 0.1 ms), so more than one length comes up.
    EXPECT_GE(times.size(), 2u) << "measured frame times";
    EXPECT_TRUE(focusLost);
    EXPECT_GT(still, 0) << "frames of no time while paused";
    ASSERT_EQ(r->pauses.size(), 2u);
    EXPECT_TRUE(r->pauses[0].on);
    EXPECT_FALSE(r->pauses[1].on);
    ReSim again = resimulate(*r, false);
    EXPECT_EQ(again.line, grimpaw::toJson(player->records()[0])) << again.error;
    fs::remove_all(dir);
}

// The results keep the run of a new best with it, in the one save; the own records offer it, and
// Watch plays it back from a fresh main scene, shows its results with nothing filed and goes
// back to the own records.
TEST(Replay, TheBestRunIsKeptWithTheBestScoreAndTheOwnRecordsPlayItBack) {
    test::Harness h(saveFor(0), 5);
    Engine& e = h.e();
    h.load("Game");
    grimpaw::AutoPlayer::Settings s;
    s.out = nullptr;
    s.playSeconds = 5;
    grimpaw::AutoPlayer player(s);
    for (int i = 0; i < 60 * 600 && player.frame(e); ++i) e.frame(1.f / 60.f);
    ASSERT_EQ(player.records().size(), 1u);
    int score = player.records()[0].score;
    auto kept = grimpaw::bestRun(*e.store, 0);
    ASSERT_TRUE(kept) << "the best run is in the save";
    EXPECT_EQ(kept->score, score);
    EXPECT_EQ(e.store->committed().count(grimpaw::kBestRunKeys[0]), 1u) << "committed with the best score";
    EXPECT_EQ(e.store->GetInt("HIS11"), score);

    h.tap(h.find("Title/Buttons/Ranking"));
    h.frames(1);
    h.tap(h.find("Ranking/Tabs/Btn5"));
    h.frames(2);
    GameObject* watch = nullptr;
    for (auto& row : h.find("Ranking/Board/List/Box")->children())
        if (GameObject* w = row->find("WatchRun")) watch = w;
    ASSERT_NE(watch, nullptr) << "the mode's best offers its run";
    EXPECT_EQ(watch->get<grimpaw::ReplayWatch>()->mode, 0);
    size_t sent = grimpaw::registeredHighScores().size();
    auto saved = e.store->committed();
    h.tap(watch);
    h.frames(1);
    ASSERT_TRUE(e.frameSource) << "the playback drives the frames";
    int shownScore = -1;
    bool tapShown = false;
    auto frame = [&] { e.frame(std::function<float(Engine&)>(e.frameSource)(e)); };
    for (int i = 0; i < 60 * 600 && e.frameSource && !shown(e, "Results/Buttons"); ++i) {
        frame();
        if (shown(e, "Run"))
            if (auto* gm = grimpaw::GameManager::instance()) shownScore = gm->score;
        tapShown = tapShown || e.find("ReplayTap");
    }
    EXPECT_TRUE(tapShown) << "the presses are shown where they happened";
    EXPECT_EQ(shownScore, score) << "the run played back comes to the best score";
    ASSERT_TRUE(shown(e, "Results")) << "its results show";
    for (int i = 0; i < 120; ++i) frame();
    e.input->tap(e.find("Results/Buttons/Return"));
    for (int i = 0; i < 10 && e.frameSource; ++i) frame();
    EXPECT_FALSE(e.frameSource) << "the playback ended";
    h.frames(2);
    EXPECT_TRUE(shown(e, "Ranking/Board/List")) << "back at the own records";
    EXPECT_FALSE(shown(e, "Results"));
    EXPECT_EQ(e.store->GetInt("HIS12"), 0) << "the playback filed nothing";
    EXPECT_EQ(grimpaw::registeredHighScores().size(), sent) << "and sent nothing";
    EXPECT_TRUE(e.store->committed() == saved) << "and changed nothing in the save";
}

// Pointer positions are stored as steps from the last one: every step and every sum is checked,
// so a position far off the canvas is refused the same way whatever the compiler (a sum that
// overflows, or a position of -2^63, whose magnitude does not fit), and one at the bound is not.
TEST(Replay, APositionFarOffTheCanvasIsRefusedWhateverItsSteps) {
    constexpr int64_t kBound = int64_t{1} << 24;
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> steps;
        bool refused;
    };
    const Case cases[] = {
        {"at the bound", {{kBound, -kBound}}, false},
        {"back from the bound", {{kBound, 0}, {-2 * kBound, 0}}, false},
        {"one past the bound", {{kBound + 1, 0}}, true},
        {"a step of -2^63", {{INT64_MIN, 0}}, true},
        {"a step of -2^63 down", {{0, INT64_MIN}}, true},
        {"a sum past 2^63", {{kBound, 0}, {INT64_MAX, 0}}, true},
        {"a sum past -2^63", {{0, -kBound}, {0, INT64_MIN}}, true},
    };
    for (const Case& c : cases) {
        Crafted f;
        f.frame(167, c.steps.size());
        for (auto [dx, dy] : c.steps) f.press(dx, dy);
        std::string error;
        auto r = grimpaw::decodeReplay(f.bytes(), error);
        EXPECT_EQ(!r, c.refused) << c.what << ": " << error;
        if (c.refused) EXPECT_NE(error.find("a position"), std::string::npos) << c.what << ": " << error;
    }
}

// Every replay read writes back to bytes that read back to the same bytes: a frame time written
// as the bits of -0 beside one of 0 reads as 0.
TEST(Replay, AReplayReadWritesBackToBytesThatReadBackAlike) {
    Crafted f;
    f.rawFrame(-0.f).rawFrame(0).frame(167, 1).press(400, -300).rawFrame(-0.f);
    std::string error;
    auto r = grimpaw::decodeReplay(f.bytes(), error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(std::signbit(r->frames[0].dt));
    std::string again = grimpaw::encodeReplay(*r);
    auto back = grimpaw::decodeReplay(again, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(grimpaw::encodeReplay(*back), again);
}

// A replay claims what its run came to before its frames, and the reader holds the rest to what
// a run of that score can have: seconds, frames per second, frames of no time (in a row, in
// all, and paused), pause toggles and input. A crafted file is refused before its frames are
// built, so a check costs no more than the run it claims.
TEST(Replay, AReplayCostlierThanARunOfItsScoreIsRefusedBeforeItIsBuilt) {
    auto zeroTimeFrames = [](uint64_t n) { return Crafted{}.frame(0).repeat(n - 1); };
    auto alternating = [](int n) {
        Crafted f;
        for (int i = 0; i < n; ++i) f.frame(167).frame(-167);
        return f;
    };
    Crafted huge = zeroTimeFrames(3600000);
    Crafted pausedTooLong;
    pausedTooLong.pauses = {{0, true}};
    pausedTooLong.frame(167).frame(-167).repeat(600001);
    Crafted pausedTenMinutes = pausedTooLong;
    pausedTenMinutes.records.clear();
    pausedTenMinutes.frames = 0;
    pausedTenMinutes.frame(167).frame(-167).repeat(599999);
    Crafted secondLong = Crafted{}.frame(10000).repeat(200);  // 201 s
    Crafted secondLongScored = secondLong;
    secondLongScored.score = 400;
    Crafted toggles = Crafted{}.frame(167).repeat(299);
    for (uint32_t i = 0; i < 300; ++i) toggles.pauses.push_back({i, i % 2 == 0});
    Crafted outOfTurn = Crafted{}.frame(167).repeat(9);
    outOfTurn.pauses = {{1, true}, {2, true}};
    Crafted claimsTime;
    claimsTime.playTime = 500;
    claimsTime.frame(167);
    Crafted keys;
    for (int i = 0; i < 60; ++i) {
        keys.frame(i == 0 ? 167 : 0, 4096);
        for (int k = 0; k < 4096; ++k) keys.key();
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: it is read
    };
    const Case cases[] = {
        {"3.6 million frames of no time", huge.bytes(), "more frames than a run of its score can have"},
        {"frames of no time in a row", zeroTimeFrames(20).bytes(), "frames of no time"},
        {"every other frame of no time", alternating(200).bytes(), "frames of no time"},
        {"a few frames of no time among others", alternating(10).bytes(), nullptr},
        {"paused for longer than ten minutes", pausedTooLong.bytes(), "more paused frames"},
        {"paused for ten minutes", pausedTenMinutes.bytes(), nullptr},
        {"frames of 0.1 ms", Crafted{}.frame(1).repeat(200000).bytes(), "more frames than its seconds"},
        {"longer than its score allows", secondLong.bytes(), "longer than a run of its score can last"},
        {"as long, with the score for it", secondLongScored.bytes(), nullptr},
        {"more play time than its score allows", claimsTime.bytes(), "claims more play time"},
        {"300 pause toggles", toggles.bytes(), "more pauses"},
        {"two pauses in a row", outOfTurn.bytes(), "its pauses"},
        {"a key pressed 245,760 times", keys.bytes(), "more input"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto r = grimpaw::decodeReplay(c.bytes, error);
        EXPECT_EQ(!r, c.reason != nullptr) << c.what << ": " << error;
        if (c.reason) EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // The game refuses the crafted file as unreadable, before it simulates anything.
    EXPECT_LT(huge.bytes().size(), 200u);
    std::string dir = test::tempDir("crafted"), path = dir + "/crafted.replay";
    std::ofstream(path, std::ios::binary) << huge.bytes();
    for (const char* how : {"--replay", "--replay-info"}) {
        Result r = game(std::string(how) + " '" + path + "'");
        EXPECT_EQ(r.status, grimpaw::kReplayUnreadable) << how << ": " << r.err;
        EXPECT_NE(r.err.find("more frames than a run of its score can have"), std::string::npos) << how << ": " << r.err;
    }
    fs::remove_all(dir);
}

// The autoplay player's longest runs (it never misses, so its runs are longer for their score
// than a person's) are well within the bounds, and the longest re-simulates.
TEST(Replay, TheAutoplayersLongestRunsAreWithinTheBounds) {
    std::string dir = test::tempDir("replays");
    Result rec = game("--headless --autoplay --runs 20 --seed 2 --mode 2 --replays '" + dir + "'");
    ASSERT_EQ(rec.status, 0) << rec.err;
    auto played = lines(rec.out);
    auto files = filesIn(dir);
    ASSERT_EQ(files.size(), 20u);
    size_t longest = 0;
    double longestSeconds = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        auto r = grimpaw::readReplayFile(files[i], error);
        ASSERT_TRUE(r) << files[i] << ": " << error;
        if (r->seconds() > longestSeconds) longestSeconds = r->seconds(), longest = i;
    }
    EXPECT_GT(longestSeconds, 300) << "a long run";
    Result again = game("--replay '" + files[longest] + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    auto out = lines(again.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(out[0])["score"], nlohmann::json::parse(played[longest])["score"]);
    fs::remove_all(dir);
}

// The replay carries a digest of where the run's pieces stood as it handed over to its results:
// a re-simulation that comes to the same score and ends in the same frame, but with a piece a
// quarter unit away (a changed replay, or a build that steps differently), is refused.
TEST(Replay, ARunEndingWithAPieceElsewhereIsRefusedThoughItsScoreIsTheSame) {
    std::string data = saveFor(2), dir = test::tempDir("replays");
    Result rec = game("--headless --autoplay --data-dir '" + data + "' --seed 4 --mode 2 --replays '" + dir + "'");
    ASSERT_EQ(rec.status, 0) << rec.err;
    auto files = filesIn(dir);
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    auto r = grimpaw::readReplayFile(files[0], error);
    ASSERT_TRUE(r) << error;
    EXPECT_NE(r->endState, grimpaw::runStateDigest(nullptr)) << "the digest of the pieces, not of nothing";
    using State = grimpaw::ReplayDriver::State;
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "a piece moved" : "as it was");
        test::Harness h({}, 1);
        Engine& e = h.e();
        e.loadSceneNow("Game");
        grimpaw::ReplayDriver d(*r, false, false);
        size_t played = 0;
        for (int i = 0; i < 60 * 600 && played < r->frames.size() && d.state() != State::Failed; ++i) {
            float dt = d.nextFrame(e);
            if (d.state() == State::Playing) ++played;
            e.frame(dt);
        }
        ASSERT_EQ(played, r->frames.size()) << d.error();
        GameObject* run = e.find("Run");
        ASSERT_TRUE(run && !run->activeSelf()) << "handed over to the results";
        if (moved) {
            std::vector<GameObject*> stack{run};
            GameObject* piece = nullptr;
            while (!stack.empty() && !piece) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (o != run && o->activeSelf() && o->tag().rfind("Obake_", 0) == 0) piece = o;
                for (auto& c : o->children()) stack.push_back(c.get());
            }
            ASSERT_NE(piece, nullptr);
            piece->t.pos.x += 0.25f;
        }
        e.frame(d.nextFrame(e));  // the check
        EXPECT_EQ(grimpaw::GameManager::instance()->score, r->score);
        EXPECT_EQ(d.state(), moved ? State::Failed : State::Finished) << d.error();
        if (moved) EXPECT_NE(d.error().find("its pieces stand elsewhere"), std::string::npos) << d.error();
    }
    fs::remove_all(dir);
    fs::remove_all(data);
}

// "play" is a digest of the play alone: the same for a file that writes the same play another
// way (a frame time as its bits instead of its ticks) or names another player, ticket, language
// or result; another for any change to the play itself.
TEST(Replay, ThePlaysDigestIsOfThePlayAloneHoweverItIsWritten) {
    auto read = [](const std::string& bytes) {
        std::string error;
        auto r = grimpaw::decodeReplay(bytes, error);
        EXPECT_TRUE(r) << error;
        return r.value_or(Replay{});
    };
    Crafted ticks;
    ticks.frame(167, 1).press(400, -300).frame(-167).frame(167).repeat(5);
    Crafted bits;
    bits.rawFrame(frameTimeOfTicks(167), 1).press(400, -300).rawFrame(0).rawFrame(frameTimeOfTicks(167)).repeat(5);
    ASSERT_NE(ticks.bytes(), bits.bytes());
    Replay base = read(ticks.bytes());
    auto with = [&](auto change) {
        Replay r = base;
        change(r);
        return read(grimpaw::encodeReplay(r));
    };
    struct Case {
        const char* what;
        Replay r;
        bool same;
    };
    const Case cases[] = {
        {"frame times as their bits", read(bits.bytes()), true},
        {"written again", read(grimpaw::encodeReplay(base)), true},
        {"who played it", with([](Replay& r) { r.name = "Nyan"; r.ticket = "t-1"; r.autoplay = true; }), true},
        {"the language and the results", with([](Replay& r) { r.language = 3; r.score = 50; r.playTime = 2; r.endState = 9; }), true},
        {"another seed", with([](Replay& r) { r.seed ^= 1; }), false},
        {"a frame time", with([](Replay& r) { r.frames[3].dt *= 2; }), false},
        {"a press moved", with([](Replay& r) { r.frames[0].events[0].p.x += 0.25f; }), false},
        {"a pause", with([](Replay& r) { r.pauses = {{2, true}}; }), false},
        {"the start", with([](Replay& r) { r.startTime += 1; }), false},
    };
    std::string digest = grimpaw::playDigest(base);
    EXPECT_EQ(digest.size(), 64u);
    for (const Case& c : cases) EXPECT_EQ(grimpaw::playDigest(c.r) == digest, c.same) << c.what;
}
