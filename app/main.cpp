// grimpaw: the game's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "app/replay_tool.h"
#include "app/tool_hooks.h"
#include "platform/core/app.h"
#include "platform/core/build_id.h"
#include "ranking/score_board.h"
#include "replay/recorder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = gp::parseArgs(args, error);
    if (!opts) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (opts->help) {
        std::printf("%s", gp::usage().c_str());
        return 0;
    }
    if (opts->version) {
        // The sources' identity (what replays carry) and this binary's own, for diagnostics.
        std::printf("grimpaw %s\nsources %s\nbuild %s\n", gp::kVersion, gp::sourcesIdentity(), gp::buildIdentity().c_str());
        return 0;
    }
    if (!opts->replayFile.empty()) return grimpaw::replayTool(*opts);
#ifdef __EMSCRIPTEN__
    // A seeded autoplay run in a browser steps the frames the headless game steps, so it plays
    // the same run as on the desktop; the browser still shows each frame as it comes.
    if (opts->autoplay && opts->seedGiven) opts->fixedStep = 1.f / 60.f;
#endif
    grimpaw::Replays::get().dir = opts->replaysDir;
    // A run of a given seed is replayed as it is: the board's seed tickets are never asked for.
    if (opts->seedGiven) grimpaw::setSeedTicketsWanted(false);
    if (!grimpaw::prepareTools(*opts)) return 1;
    int rc = gp::runApp(*opts, grimpaw::toolHooks(*opts));
    return rc != 0 ? rc : grimpaw::toolExitCode();
}
