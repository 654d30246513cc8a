// The headless tools on the command line.
#include "app/tool_hooks.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/autoplay_player.h"
#include "app/screenshot_tour.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace grimpaw {

namespace {
int gExitCode = 0;
std::string gScratchDir;

struct ScratchCleanup {
    ~ScratchCleanup() {
        if (!gScratchDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(gScratchDir, ec);
        }
    }
} gCleanup;

bool wantsTour(const gp::AppOptions& o) { return !o.shotsDir.empty() && !o.autoplay; }
}  // namespace

void prepareTools(gp::AppOptions& o) {
    if ((o.autoplay || wantsTour(o)) && o.dataDir.empty()) {
        std::random_device rd;
        auto dir = std::filesystem::temp_directory_path() /
                   ("grimpaw-autoplay-" + std::to_string(((uint64_t)rd() << 32) ^ rd()));
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        gScratchDir = dir.string();
        o.dataDir = gScratchDir;
        if (o.configFile.empty()) o.configFile = gScratchDir + "/no-config.json";
    }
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
