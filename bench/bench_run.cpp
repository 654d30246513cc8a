// A whole run simulated headless: the autoplay player from the title through the run and the
// results back to the title, as fast as the machine goes. The figure is simulated seconds of game
// time per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/autoplay.h"
#include "bench/bench_common.h"

namespace {

void BM_WholeRun(benchmark::State& st) {
    double sim = 0, wall = 0;
    int runs = 0;
    for (auto _ : st) {
        bench::Game g(7 + runs);
        g.e().loadSceneNow("Game");
        grimpaw::AutoPlayer::Settings s;
        s.runs = 1;
        s.out = nullptr;
        grimpaw::AutoPlayer player(s);
        double t0 = g.e().clock.time;
        auto w0 = std::chrono::steady_clock::now();
        while (player.frame(g.e())) g.frames(1);
        auto w1 = std::chrono::steady_clock::now();
        if (player.exitCode() != 0 || player.records().empty()) {
            st.SkipWithError("the autoplay run did not finish");
            return;
        }
        sim += g.e().clock.time - t0;
        wall += std::chrono::duration<double>(w1 - w0).count();
        runs++;
    }
    st.counters["sim_per_wall"] = sim / wall;
    bench::figure("run_sim_seconds", sim / runs);
    bench::figure("run_sim_speed", sim / wall);
}

}  // namespace

BENCHMARK(BM_WholeRun)->Iterations(3)->Unit(benchmark::kMillisecond);
