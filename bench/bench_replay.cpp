// Re-simulating a recorded run, as the score board's server does for every new best: a whole run
// of the autoplay player is recorded, then re-simulated from its replay with the same watch the
// command line uses (grimpaw --replay), and the processor time it takes is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "app/autoplay_player.h"
#include "bench/bench_common.h"
#include "replay/recorder.h"
#include "platform/core/app.h"
#include "platform/core/build_id.h"
#include "replay/replay_driver.h"
#include "replay/replay_format.h"

namespace {

constexpr double kFiveMinutes = 300;  // seconds of play the goal is stated for

void BM_ReplayResim(benchmark::State& st) {
    // The run: the autoplay player from the title to the results, recorded as every run is.
    std::optional<grimpaw::Replay> replay;
    std::string bytes;
    {
        bench::Game g(7);
        g.e().loadSceneNow("Game");
        grimpaw::AutoPlayer::Settings s;
        s.out = nullptr;
        grimpaw::AutoPlayer player(s);
        while (player.frame(g.e())) g.frames(1);
        replay = grimpaw::Replays::get().lastRun();
        bytes = grimpaw::Replays::get().lastRunBytes();
    }
    if (!replay) {
        st.SkipWithError("the run left no replay");
        return;
    }
    double cpu = 0;
    int runs = 0;
    for (auto _ : st) {
        bench::Game g(1);
        g.e().loadSceneNow("Game");
        grimpaw::AutoPlayer::Settings s;
        s.watch = true;
        s.out = nullptr;
        grimpaw::AutoPlayer player(s);
        grimpaw::ReplayDriver d(*replay, false, false);
        d.onPress = [&](gp::Engine& e, gp::Vec2 p) { player.noteTap(e, p); };
        d.onStarted = [&](gp::Engine& e) { player.frame(e); };
        std::clock_t c0 = std::clock();
        while (!player.done() && d.state() != grimpaw::ReplayDriver::State::Failed) {
            g.e().frame(d.nextFrame(g.e()));
            player.frame(g.e());
        }
        cpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        if (player.records().empty() || player.records()[0].score != replay->score) {
            st.SkipWithError(("the replay did not re-simulate: " + d.error()).c_str());
            return;
        }
        runs++;
    }
    double seconds = replay->seconds();
    bench::figure("replay_run_seconds", seconds);
    bench::figure("replay_bytes", (double)bytes.size());
    bench::figure("replay_resim_cpu_s", cpu / runs);
    bench::figure("replay_resim_cpu_s_per_5min", cpu / runs * kFiveMinutes / seconds);
}

}  // namespace

BENCHMARK(BM_ReplayResim)->Iterations(3)->Unit(benchmark::kMillisecond);

// A replay put together by hand: the game's header for a run of score 0 with no frames, then
// one frame of `ticks` (0.1 ms each) and `repeats` more like it.
std::string craftedReplay(int64_t ticks, uint64_t repeats) {
    auto varint = [](std::string& o, uint64_t v) {
        for (; v >= 0x80; v >>= 7) o.push_back((char)(v | 0x80));
        o.push_back((char)v);
    };
    grimpaw::Replay r;
    r.gameVersion = gp::kVersion;
    r.sources = gp::sourcesIdentity();
    std::string b = grimpaw::encodeReplay(r);
    b.resize(b.size() - 8 - 1);  // the checksum and the count of no frames
    varint(b, 1 + repeats);
    varint(b, 1);  // a frame of a new time, no events
    varint(b, ((uint64_t)ticks << 1) ^ (uint64_t)(ticks >> 63));
    if (repeats) varint(b, repeats << 2);
    uint64_t sum = grimpaw::replayChecksum(b);
    for (int i = 0; i < 8; ++i) b.push_back((char)(sum >> (8 * i)));
    return b;
}

// What a crafted replay costs the score board's check. The file of 3.6 million frames of no
// time is refused as it is read (its time to refuse, µs); the heaviest a run of score 0 may
// claim, frames of 1 ms to nearly its 120 seconds, is read (ms, and the MB its frames take) and
// re-simulated until the run ends before its frames do (processor seconds).
void BM_CraftedReplayCheck(benchmark::State& st) {
    std::string refused = craftedReplay(0, 3600000 - 1);
    std::string heaviest = craftedReplay(10, (uint64_t)((grimpaw::RunBounds::kBaseSeconds - 1) * 1000) - 1);
    double refuseUs = 0, readMs = 0, resimCpu = 0, mb = 0;
    int runs = 0;
    for (auto _ : st) {
        using clock = std::chrono::steady_clock;
        std::string error;
        auto t0 = clock::now();
        if (grimpaw::decodeReplay(refused, error)) {
            st.SkipWithError("the crafted replay was read");
            return;
        }
        auto t1 = clock::now();
        auto r = grimpaw::decodeReplay(heaviest, error);
        auto t2 = clock::now();
        if (!r) {
            st.SkipWithError(("the heaviest replay of score 0 was refused: " + error).c_str());
            return;
        }
        refuseUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        readMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        mb = (double)r->frames.capacity() * sizeof(grimpaw::Replay::Frame) / 1e6;
        bench::Game g(1);
        g.e().loadSceneNow("Game");
        grimpaw::ReplayDriver d(std::move(*r), false, false);
        std::clock_t c0 = std::clock();
        while (d.state() != grimpaw::ReplayDriver::State::Failed && d.state() != grimpaw::ReplayDriver::State::Finished)
            g.e().frame(d.nextFrame(g.e()));
        resimCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        runs++;
    }
    bench::figure("replay_crafted_refuse_us", refuseUs / runs);
    bench::figure("replay_crafted_read_ms", readMs / runs);
    bench::figure("replay_crafted_frames_mb", mb);
    bench::figure("replay_crafted_resim_cpu_s", resimCpu / runs);
}
BENCHMARK(BM_CraftedReplayCheck)->Iterations(3)->Unit(benchmark::kMillisecond);
