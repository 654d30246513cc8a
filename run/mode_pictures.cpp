/*
 * Swaps the sprites of images that depend on the mode. The OnEnable methods share one routine that
 * acts once per component, while the showCleared methods write their picture directly and leave
 * that flag alone. A cleared picture therefore survives hiding and showing again, once the first
 * showing has happened.
 */
#include "run/mode_pictures.h"

#include <cstdint>

#include "platform/core/engine.h"
#include "state/game_manager.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
gp::Image* imageOf(gp::GameObject* o) { return o ? o->get<gp::Image>() : nullptr; }
}  // namespace

void ModePicture::choose(gp::GameObject* o, const std::vector<gp::SpriteRef>& list, bool& chosen) {
    if (chosen) return;
    // Set before the checks below, so a first showing without a manager or with an unusable mode
    // uses up the only try.
    chosen = true;
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    int mode = gm->mode;
    // A mode outside the modes (or a list without that entry) leaves the picture as it is.
    if (!validMode(mode) || mode >= (int)list.size()) return;
    if (auto* img = imageOf(o)) img->sprite = list[(size_t)mode];
}

// ---- Back ----

const gp::Surface<ModeBackground> ModeBackground::kSurface{
    gp::required("BG", &ModeBackground::pictures),
};
void ModeBackground::OnEnable() { choose(gameObject, pictures, chosen_); }
void ModeBackground::showCleared() {
    // Entry 4 follows the pictures of modes 0 to 3; a shorter list leaves the image unchanged.
    if (auto* img = imageOf(gameObject); img && pictures.size() > 4) img->sprite = pictures[4];
}

// ---- ModeIcon, ModeTextFace ----

const gp::Surface<ModeIcon> ModeIcon::kSurface{gp::required("Icon", &ModeIcon::pictures)};
void ModeIcon::OnEnable() { choose(gameObject, pictures, chosen_); }

const gp::Surface<ModeTextFace> ModeTextFace::kSurface{gp::required("icon", &ModeTextFace::pictures)};
void ModeTextFace::OnEnable() { choose(gameObject, pictures, chosen_); }

// ---- JarFace ----

const gp::Surface<JarFace> JarFace::kSurface{
    gp::required("hue", &JarFace::pictures),
};
void JarFace::OnEnable() { choose(gameObject, pictures, chosen_); }
void JarFace::setOpacity(int alpha) {
    // Only the low eight bits of alpha are kept, so it must be 0 to 255: 256 would become 0.
    if (auto* img = imageOf(gameObject)) img->color = gp::Color::rgba8(255, 255, 255, (uint8_t)alpha);
}
void JarFace::showCleared() {
    if (auto* img = imageOf(gameObject); img && pictures.size() > 4) img->sprite = pictures[4];
}

}  // namespace grimpaw
