/*
 * Sets an object's image from a list indexed by the game mode. The four components share `choose`,
 * which acts on the first showing only, each with its own flag. Back and Gamemode_Senri can later
 * switch to a fifth, cleared picture, and that one stays when the object is hidden and shown
 * again.
 */
#include "run/mode_pictures.h"

#include <cstdint>

#include "platform/engine.h"
#include "state/game_manager.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
gp::Image* imageOf(gp::GameObject* o) { return o ? o->get<gp::Image>() : nullptr; }
}  // namespace

void ModePicture::choose(gp::GameObject* o, const std::vector<gp::SpriteRef>& list, bool& chosen) {
    if (chosen) return;
    // Set before the checks, so a first showing that finds no manager or no entry counts too.
    chosen = true;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int mode = gm->mode;
    // A mode outside the modes (or a list without that entry) leaves the picture as it is.
    if (!validMode(mode) || mode >= (int)list.size()) return;
    if (auto* img = imageOf(o)) img->sprite = list[(size_t)mode];
}

// ---- Back ----

const gp::Surface<Back> Back::kSurface{
    gp::required("BG", &Back::BG),
    gp::method("WaraCrea", &Back::WaraCrea),
};
void Back::OnEnable() { choose(gameObject, BG, chosen_); }
void Back::WaraCrea() {
    // Scene data can supply a shorter list, so the size is checked before entry 4 is read.
    if (auto* img = imageOf(gameObject); img && BG.size() > 4) img->sprite = BG[4];
}

// ---- ModeIcon, ModeTextFace ----

const gp::Surface<ModeIcon> ModeIcon::kSurface{gp::required("Icon", &ModeIcon::Icon)};
void ModeIcon::OnEnable() { choose(gameObject, Icon, chosen_); }

const gp::Surface<ModeTextFace> ModeTextFace::kSurface{gp::required("icon", &ModeTextFace::icon)};
void ModeTextFace::OnEnable() { choose(gameObject, icon, chosen_); }

// ---- Gamemode_Senri ----

const gp::Surface<Gamemode_Senri> Gamemode_Senri::kSurface{
    gp::required("hue", &Gamemode_Senri::hue),
    gp::method("Al", &Gamemode_Senri::Al),
    gp::method("Face", &Gamemode_Senri::Face),
};
void Gamemode_Senri::OnEnable() { choose(gameObject, hue, chosen_); }
// The cast keeps only the low eight bits, so `num` has to be within 0 to 255: 256 would come out
// as 0, fully transparent.
void Gamemode_Senri::Al(int num) {
    if (auto* img = imageOf(gameObject)) img->color = gp::Color::rgba8(255, 255, 255, (uint8_t)num);
}
void Gamemode_Senri::Face() {
    if (auto* img = imageOf(gameObject); img && hue.size() > 4) img->sprite = hue[4];
}

}  // namespace grimpaw
