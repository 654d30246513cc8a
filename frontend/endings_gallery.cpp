/*
 * Shows the unlocked endings as full-size pictures. Botn takes the number of the pressed button,
 * Pic checks that ending's unlock entry and swaps the buttons for the picture, and Pict sets the
 * sprite and asks the shared texts for the comment. pict_mode records which of the two views is
 * up, so back knows what to close.
 */
#include "frontend/endings_gallery.h"

#include "state/game_manager.h"
#include "state/shared_texts.h"

namespace grimpaw {

const gp::Surface<Sutill> Sutill::kSurface{
    gp::requiredCarrying<Pict>("pict", &Sutill::pict),
    gp::required("Botns", &Sutill::Botns),
    gp::optional("Mess", &Sutill::Mess),
    gp::field("pict_mode", &Sutill::pict_mode),
    gp::method("Botn", &Sutill::Botn),
    gp::method("Pic", &Sutill::Pic),
};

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
    // The range test comes first, so still is read only at 0..3: button 3 reads still[2]. A value
    // other than 1 counts as locked and leaves the view unchanged.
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

const gp::Surface<Pict> Pict::kSurface{
    gp::required("Still", &Pict::Still),
    gp::method("Change", &Pict::Change),
};

void Pict::Change(int num) {
    if (num >= 0 && num < (int)Still.size())
        if (auto* img = gameObject->get<gp::Image>()) img->sprite = Still[num];
    Game_mode_2::Instance()->Scine2_comment(num);
}

}  // namespace grimpaw
