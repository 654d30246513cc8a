#include "run/mode_pictures.h"

#include <cstdint>

#include "platform/binder.h"
#include "platform/engine.h"
#include "state/game_manager.h"

namespace grimpaw {

namespace {
gp::Image* imageOf(gp::GameObject* o) { return o ? o->get<gp::Image>() : nullptr; }
}  // namespace

void ModePicture::choose(gp::GameObject* o, const std::vector<gp::SpriteRef>& list, bool& chosen) {
    if (chosen) return;
    chosen = true;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int mode = gm->mode;
    // A mode outside 0..3 (or a list without that entry) leaves the picture as it is.
    if (mode < 0 || mode > 3 || mode >= (int)list.size()) return;
    if (auto* img = imageOf(o)) img->sprite = list[(size_t)mode];
}

// ---- Back ----

void Back::bind(gp::Binder& b) { b.asset("BG", BG); }
void Back::OnEnable() { choose(gameObject, BG, chosen_); }
bool Back::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"WaraCrea", [&](const gp::Arg&) { WaraCrea(); }}}) || gp::Component::call(m, a);
}
void Back::WaraCrea() {
    if (auto* img = imageOf(gameObject); img && BG.size() > 4) img->sprite = BG[4];
}

// ---- ModeIcon, ModeTextFace ----

void ModeIcon::bind(gp::Binder& b) { b.asset("Icon", Icon); }
void ModeIcon::OnEnable() { choose(gameObject, Icon, chosen_); }

void ModeTextFace::bind(gp::Binder& b) { b.asset("icon", icon); }
void ModeTextFace::OnEnable() { choose(gameObject, icon, chosen_); }

// ---- Gamemode_Senri ----

void Gamemode_Senri::bind(gp::Binder& b) { b.asset("hue", hue); }
void Gamemode_Senri::OnEnable() { choose(gameObject, hue, chosen_); }
bool Gamemode_Senri::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a,
                        {{"Al", [&](const gp::Arg& x) { Al(gp::argInt(x)); }},
                         {"Face", [&](const gp::Arg&) { Face(); }}}) ||
           gp::Component::call(m, a);
}
void Gamemode_Senri::Al(int num) {
    if (auto* img = imageOf(gameObject)) img->color = gp::Color::rgba8(255, 255, 255, (uint8_t)num);
}
void Gamemode_Senri::Face() {
    if (auto* img = imageOf(gameObject); img && hue.size() > 4) img->sprite = hue[4];
}

}  // namespace grimpaw
