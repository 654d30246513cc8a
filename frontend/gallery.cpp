/*
 * Runs the endings gallery and connects it to the scene data: bind fills the fields, and call
 * turns a method name into a Botn, Pic or Change call. A button number passes from Botn to Pic,
 * which tests the unlock entry, and then to Pict::Change as a zero-based index. pict_mode must
 * change together with the visibility of pict and Botns, since back relies on it.
 */
#include "frontend/gallery.h"

#include "platform/binder.h"
#include "state/game_manager.h"
#include "state/game_mode_2.h"

namespace grimpaw {

void Sutill::bind(gp::Binder& b) {
    b.refCarrying<Pict>("pict", pict);
    b.ref("Botns", Botns);
    b.ref("Mess", Mess, false);
    b.value("pict_mode", pict_mode);
}

// The base class is asked only when dispatch returns false for the name.
bool Sutill::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a,
                        {{"Botn", [&](const gp::Arg& x) { Botn(gp::argInt(x)); }},
                         {"Pic", [&](const gp::Arg& x) { Pic(gp::argInt(x)); }}}) ||
           Component::call(m, a);
}

// The gallery's texts are written when it is first shown after the scene loads.
void Sutill::Start() { Game_mode_2::Instance()->Scine2(); }

void Sutill::Botn(int num) {
    if (num == 0) {
        GameManager::Instance()->Se();
        if (pict_mode) {
            pict->SetActive(false);
            for (auto* o : Botns) o->SetActive(true);
            pict_mode = false;
        } else {
            gameObject->SetActive(false);
        }
    } else if (num >= 1 && num <= 4) {
        Pic(num);
    }
}

void Sutill::Pic(int num) {
    auto* gm = GameManager::Instance();
    // Both bounds are tested before still is indexed, because Pic can also be called by name with
    // a number that Botn has not filtered.
    if (num < 1 || num > 4 || gm->still[num - 1] != 1) {
        gm->Se_no();
        return;
    }
    gm->Se_start();
    pict_mode = true;
    for (auto* o : Botns) o->SetActive(false);
    pict->SetActive(true);
    pict->get<Pict>()->Change(num - 1);
}

void Pict::bind(gp::Binder& b) { b.asset("Still", Still); }

bool Pict::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"Change", [&](const gp::Arg& x) { Change(gp::argInt(x)); }}}) ||
           Component::call(m, a);
}

void Pict::Change(int num) {
    // The index is checked against the bound list, whose length comes from the scene.
    if (num >= 0 && num < (int)Still.size())
        if (auto* img = gameObject->get<gp::Image>()) img->sprite = Still[num];
    Game_mode_2::Instance()->Scine2_comment(num);
}

}  // namespace grimpaw
