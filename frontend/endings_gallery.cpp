/*
 * Runs the endings gallery: a numbered button opens the picture of an ending that GameManager has
 * marked, and button 0 steps back. pictureOpen tells the two levels apart, and the ending buttons
 * are hidden while a picture shows.
 */
#include "frontend/endings_gallery.h"

#include "state/game_manager.h"
#include "state/shared_texts.h"

namespace grimpaw {

const gp::Surface<EndingsGallery> EndingsGallery::kSurface{
    gp::requiredCarrying<EndingPicture>("pict", &EndingsGallery::picture),
    gp::required("Botns", &EndingsGallery::endingButtons),
    gp::field("pict_mode", &EndingsGallery::pictureOpen),
    gp::method("Botn", &EndingsGallery::pressButton),
};

// The gallery's texts are written when it is first shown after the scene loads.
void EndingsGallery::Start() { SharedTexts::instance()->writeGalleryTexts(); }

void EndingsGallery::pressButton(int num) {
    // Button 0 goes back one level: from an open picture to the buttons, or from the buttons out
    // of the gallery.
    if (num == 0) {
        GameManager::instance()->playVanishSound();
        if (pictureOpen) {
            picture->SetActive(false);
            for (auto* o : endingButtons) o->SetActive(true);
            pictureOpen = false;
        } else {
            gameObject->SetActive(false);
        }
    } else if (num >= 1 && num <= 4) {
        openPicture(num);
    }
}

void EndingsGallery::openPicture(int num) {
    auto* gm = GameManager::instance();
    // Buttons count from 1 but endings from 0, so button 3 needs endings[2] to be 1 and then shows
    // pictures[2].
    if (num < 1 || num > 4 || gm->endings[num - 1] != 1) {
        gm->playMissSound();
        return;
    }
    gm->playStartSound();
    pictureOpen = true;
    for (auto* o : endingButtons) o->SetActive(false);
    picture->SetActive(true);
    picture->get<EndingPicture>()->showEnding(num - 1);
}

const gp::Surface<EndingPicture> EndingPicture::kSurface{
    gp::required("Still", &EndingPicture::pictures),
};

void EndingPicture::showEnding(int num) {
    // An index with no picture leaves the sprite as it was.
    if (num >= 0 && num < (int)pictures.size())
        if (auto* img = gameObject->get<gp::Image>()) img->sprite = pictures[num];
    SharedTexts::instance()->writeEndingComment(num);
}

}  // namespace grimpaw
