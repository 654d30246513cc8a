// Re-simulating a recorded run, as the score board's server does for every new best: a whole run
// of the autoplay player is recorded, then re-simulated from its replay with the same watch the
// command line uses (grimpaw --replay), and the processor time it takes is measured.
#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>

#include "app/autoplay_player.h"
#include "bench/bench_common.h"
#include "replay/recorder.h"
#include "replay/replay_driver.h"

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
