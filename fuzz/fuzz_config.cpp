// The configuration file, read as the game reads it at start, on any content.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/storage/config.h"
#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "state/game_config.h"

namespace {
// One file per fuzzing process, rewritten for every input and removed at exit.
struct ScratchFile {
    std::string path =
        (std::filesystem::path(gp::tempFolder()) / ("grimpaw-fuzz-config-" + std::to_string(getpid()) + ".json")).string();
    ~ScratchFile() { std::remove(path.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile scratch;
    const std::string& path = scratch.path;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    gp::Log log;
    log.quiet = true;
    grimpaw::GameConfig c;
    c.load(path, log);
    return 0;
}
