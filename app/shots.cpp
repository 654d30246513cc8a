// Screenshots of the screens as they open: DIR/<screen>_<language>.png.
#include "app/shots.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "state/game_manager.h"
#include "state/language.h"

namespace grimpaw {

Shots::Shots(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
}

std::string Shots::languageCode(int language) {
    static const char* const codes[kLanguageCount] = {"ja", "en", "zh-Hant", "zh-Hans", "ko"};
    return validLanguage(language) ? codes[language] : "lang" + std::to_string(language);
}

bool Shots::take(gp::Engine& e, const std::string& screen) {
    if (dir_.empty() || !e.renderer) return false;
    // Before the main scene there is no language yet: the boot screen has no text to tell.
    auto* gm = e.FindObjectOfType<GameManager>();
    std::string name = gm ? screen + "_" + languageCode(gm->language) : screen;
    if (!taken_.insert(name).second) return false;
    // Drawn on demand: headless runs draw nothing else, so a tour costs a frame per picture.
    e.renderer->drawFrame(e);
    std::string path = dir_ + "/" + name + ".png";
    if (!e.renderer->savePNG(path)) {
        e.log.error("cannot write the screenshot " + path);
        return false;
    }
    saved_.push_back(path);
    return true;
}

}  // namespace grimpaw
