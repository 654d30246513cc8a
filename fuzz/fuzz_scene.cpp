// The scene loader on any scene text, in the real engine with every class of the game
// registered; includes resolve against the game's own scene folder. A scene that loads is
// started as the game starts it (objects created, Awake and Start, two frames), so data the
// loader lets through must also be data the game can run. Broken data must end in a SceneError
// that names the place; any other exception is a finding, as is every sanitizer report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace {

constexpr float kFrame = 1.f / 60.f;  // seconds of game time per frame, as in the tests

struct FuzzEngine {
    std::string dataDir;
    std::unique_ptr<gp::Engine> engine;
    FuzzEngine() {
        char tmpl[] = "/tmp/grimpaw-fuzz-scene-XXXXXX";
        dataDir = mkdtemp(tmpl) ? tmpl : "";
        engine = std::make_unique<gp::Engine>();
        engine->log.quiet = true;
        gp::setupHeadlessEngine(*engine, dataDir, 0);
    }
    ~FuzzEngine() {
        engine->clearAll();
        engine.reset();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine fe;
    gp::Engine& e = *fe.engine;
    e.log.lines.clear();
    try {
        auto loaded = gp::loadSceneText(e, "Fuzz", std::string(reinterpret_cast<const char*>(data), size),
                                        e.assetDir + "/scenes");
        e.activateForTests(loaded);
        e.frame(kFrame);
        e.frame(kFrame);
    } catch (const gp::SceneError& ex) {
        // Broken data, reported as such (GRIMPAW_FUZZ_VERBOSE prints why, to check a seed).
        static const bool verbose = std::getenv("GRIMPAW_FUZZ_VERBOSE") != nullptr;
        if (verbose) std::fprintf(stderr, "%s\n", ex.what());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "fuzz_scene: loading or starting the scene threw a %s, not a SceneError: %s\n",
                     typeid(ex).name(), ex.what());
        std::abort();
    }
    e.clearAll();
    return 0;
}
