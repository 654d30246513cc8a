// The headless tools on the command line.
#include "app/tool_hooks.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/autoplay_player.h"
#include "app/screenshot_tour.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/storage/files.h"

namespace grimpaw {

namespace {
// Stays 0 until a tool's last frame; the hook then copies the player's code here for
// toolExitCode().
int gExitCode = 0;
std::string gScratchDir;

// Defined after gScratchDir, so it is destroyed first and the string is still alive when the
// destructor reads it. The error_code overload keeps a failed removal from throwing out of the
// destructor.
struct ScratchCleanup {
    ~ScratchCleanup() {
        if (!gScratchDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(gScratchDir, ec);
        }
    }
} gCleanup;

// With both --shots and --autoplay, autoplay wins and shotsDir goes into its settings instead.
bool wantsTour(const gp::AppOptions& o) { return !o.shotsDir.empty() && !o.autoplay; }
}  // namespace

bool prepareTools(gp::AppOptions& o) {
    // A folder the user named never reaches gScratchDir, so the cleanup at exit cannot delete it.
    if ((o.autoplay || wantsTour(o)) && o.dataDir.empty()) {
        std::string warning, error;
        gp::tempFolder(&warning);
        if (!warning.empty()) std::fprintf(stderr, "grimpaw: %s\n", warning.c_str());
        gScratchDir = gp::makeScratchFolder("grimpaw-autoplay", error);
        if (gScratchDir.empty()) {
            std::fprintf(stderr, "grimpaw: %s; start with --data-dir DIR\n", error.c_str());
            return false;
        }
        o.dataDir = gScratchDir;
        if (o.configFile.empty()) o.configFile = gScratchDir + "/no-config.json";
    }
    return true;
}

int toolExitCode() { return gExitCode; }

std::vector<gp::FrameHook> toolHooks(const gp::AppOptions& o) {
    std::shared_ptr<AutoPlayer> player;
    if (wantsTour(o)) {
        player = std::make_shared<ScreenshotTour>(o.shotsDir);
    } else if (o.autoplay) {
        AutoPlayer::Settings s;
        s.runs = o.runs;
        s.mode = o.mode;
        s.shotsDir = o.shotsDir;
        player = std::make_shared<AutoPlayer>(s);
    } else {
        return {};
    }
    // prepareTools() must have run by now: the pictures path is built from dataDir here, not
    // looked up per frame. The lambda is mutable because it updates its own copy of first, and its
    // shared_ptr keeps the player alive as long as the hook.
    return {[player, first = true, pictures = o.dataDir + "/pictures"](gp::Engine& e) mutable {
        // Headless, pictures are drawn only when one is taken (Shots::take), not every frame.
        if (first && e.headless) e.setDrawEnabled(false);
        // A shared card's picture stays with the tool's save, out of the player's folder.
        if (first) e.device->picturesFolderOverride = pictures;
        first = false;
        bool go = player->frame(e);
        if (!go) gExitCode = player->exitCode();
        return go;
    }};
}

}  // namespace grimpaw
