// The cost of one game frame with N Grimpaws in the jar, against a bare Box2D world stepping the
// same bodies with their trigger shapes, and against the same bodies with solid shapes only (the
// limit). N = 35 is the count a real run averages; 150 and more are past the line.
//
// The copies are made once the jar is full and follow the game's set of bodies between measured
// stretches, so new drops fall and land in them too. Both sides cover the same stretch of simulated time: 6 game frames of 1/60 s hold 5 physics
// steps of 1/50 s, so the bare worlds step 5 times for every 6 game frames. The figures are per
// game frame (microseconds); frame_ratio_N is the game frame over the bare step with sensors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_world.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "run/run_controller.h"
#include "run/spawner.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Fills the jar of a real run to `n` Grimpaws through the spawner, as its refills do, and lets
// them settle. The run is kept going while it is measured: a clock that does not run out, and a
// line that does not end it (at 150 and more the pile reaches the line). The frames measured are
// frames of play: drops, census, contacts, overflow cats and all.
bool fillJar(bench::Game& g, int n) {
    if (!g.startRun()) return false;
    auto* spawner = grimpaw::Spawner::instance();
    auto* run = dynamic_cast<grimpaw::RunController*>(g.component("Game_mode"));
    if (!spawner || !run) return false;
    run->timeLeft = 1e6f;
    run->canEndAtLine = false;
    for (int guard = 0; g.grimpaws() < n && guard < 20 * n; ++guard) {
        spawner->dropPiece(5);
        g.frames(2);
    }
    g.frames(180);
    return true;
}

// Removes Grimpaws beyond `n`, picked at random (a fixed seed) as taps pick groups anywhere in
// the pile, so the pile keeps moving as it does in play (hidden at once, destroyed at the end of
// the frame).
void trimJar(bench::Game& g, int n, std::mt19937& pick) {
    std::vector<gp::GameObject*> all;
    for (int k = 0; k < 5; ++k)
        for (gp::GameObject* o : g.e().FindGameObjectsWithTag("Obake_" + std::to_string(k)))
            if (o->activeInHierarchy()) all.push_back(o);
    std::sort(all.begin(), all.end(), [](gp::GameObject* a, gp::GameObject* b) { return a->serial() < b->serial(); });
    while ((int)all.size() > n) {
        size_t i = pick() % all.size();
        all[i]->SetActive(false);
        g.e().Destroy(all[i]);
        all.erase(all.begin() + (ptrdiff_t)i);
    }
}

void BM_Frame(benchmark::State& st) {
    const int n = (int)st.range(0);
    bench::Game g;
    if (!fillJar(g, n)) {
        st.SkipWithError("the run did not start");
        return;
    }
    auto bare = gp::BareWorld::copyOf(g.e(), gp::BareWorld::Shapes::All);
    auto solid = gp::BareWorld::copyOf(g.e(), gp::BareWorld::Shapes::SolidOnly);
    std::mt19937 pick(n);
    double tg = 0, tb = 0, ts = 0;
    long frames = 0;
    int pieces = 0;
    for (auto _ : st) {
        auto t0 = Clock::now();
        g.frames(6);
        auto t1 = Clock::now();
        bare->step(5);
        auto t2 = Clock::now();
        solid->step(5);
        auto t3 = Clock::now();
        tg += seconds(t0, t1);
        tb += seconds(t1, t2);
        ts += seconds(t2, t3);
        frames += 6;
        st.SetIterationTime(seconds(t0, t1) / 6);
        // The jar is held at N: pieces beyond it go, as taps take pieces away in play. Drops, removals and overflow cats change the game's bodies;
        // the copies follow (untimed), so both sides keep stepping the same bodies.
        trimJar(g, n, pick);
        bare->follow(g.e());
        solid->follow(g.e());
    }
    pieces = g.grimpaws();
    double game = tg / frames * 1e6, b = tb / frames * 1e6, s = ts / frames * 1e6;
    st.counters["grimpaws"] = pieces;
    st.counters["bare_us"] = b;
    st.counters["solid_us"] = s;
    st.counters["ratio"] = game / b;
    std::string k = std::to_string(n);
    bench::figure("frame_us_" + k, game);
    bench::figure("bare_step_us_" + k, b);
    bench::figure("solid_step_us_" + k, s);
    bench::figure("frame_ratio_" + k, game / b);
    bench::figure("frame_ratio_solid_" + k, game / s);
    bench::figure("grimpaws_" + k, pieces);
}

}  // namespace

BENCHMARK(BM_Frame)->Arg(35)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Arg(400)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
