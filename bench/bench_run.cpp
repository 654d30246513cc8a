// A whole run simulated headless: the autoplay player from the title through the run and the
// results back to the title, as fast as the machine goes. The figure is simulated seconds of game
// time per wall-clock second.
//
// Beside it, the limit: a bare Box2D world with solid shapes only that follows the run's bodies
// (drops, absorptions and removals are added to it or taken from it, untimed, after each frame)
// and steps as many times as the game stepped in that frame. run_speed_ratio_solid is the run's
// speed over the bare world's: the share of a run that is Box2D's own work. The player's own time
// (looking at the screen, choosing taps) is measured apart from the game's frames; the player is
// the test driver, not the game, and run_speed_ratio_solid_game leaves it out (the goal is set on
// run_speed_ratio_solid, which counts it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/autoplay_player.h"
#include "bench/bench_common.h"
#include "bench/bench_world.h"
#include "platform/physics/physics.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void BM_WholeRun(benchmark::State& st) {
    double sim = 0, wall = 0, player = 0, bare = 0, pieceFrames = 0, pieces = 0;
    int runs = 0;
    for (auto _ : st) {
        bench::Game g(7 + runs);
        g.e().loadSceneNow("Game");
        grimpaw::AutoPlayer::Settings s;
        s.runs = 1;
        s.out = nullptr;
        grimpaw::AutoPlayer p(s);
        auto solid = gp::BareWorld::copyOf(g.e(), gp::BareWorld::Shapes::SolidOnly);
        double t0 = g.e().clock.time;
        for (;;) {
            // One clock reading at each boundary: the player, then the frame.
            auto a = Clock::now();
            bool go = p.frame(g.e());
            auto b = Clock::now();
            double looked = std::chrono::duration<double>(b - a).count();
            player += looked;
            wall += looked;
            if (!go) break;
            uint64_t steps = g.e().physics->stepCount();
            b = Clock::now();
            g.frames(1);
            wall += since(b);
            int stepped = (int)(g.e().physics->stepCount() - steps);
            if (stepped > 0) {
                solid->follow(g.e());
                auto c = Clock::now();
                solid->step(stepped);
                bare += since(c);
            }
            if (int n = g.grimpaws(); n > 0) {
                pieces += n;
                pieceFrames += 1;
            }
        }
        if (p.exitCode() != 0 || p.records().empty()) {
            st.SkipWithError("the autoplay run did not finish");
            return;
        }
        sim += g.e().clock.time - t0;
        runs++;
    }
    st.counters["sim_per_wall"] = sim / wall;
    bench::figure("run_sim_seconds", sim / runs);
    bench::figure("run_sim_speed", sim / wall);
    bench::figure("run_solid_sim_speed", sim / bare);
    bench::figure("run_speed_ratio_solid", bare / wall);
    bench::figure("run_speed_ratio_solid_game", bare / (wall - player));
    bench::figure("run_player_share", player / wall);
    bench::figure("run_pieces_mean", pieceFrames > 0 ? pieces / pieceFrames : 0);
}

}  // namespace

BENCHMARK(BM_WholeRun)->Iterations(3)->Unit(benchmark::kMillisecond);
