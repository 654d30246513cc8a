/*
 * Gives each big cat a random face as it wakes, and plays the cover's darken, hold and clear
 * sequence from the beginning whenever the cover is enabled.
 */
#include "frontend/title_effects.h"

#include "platform/core/engine.h"

namespace grimpaw {

using gp::E;

// ---------------------------------------------------------------- big cat

const gp::Surface<TitleBigCat> TitleBigCat::kSurface{
    gp::required("obake", &TitleBigCat::facePictures),
};

void TitleBigCat::Awake() {
    face = E().random.range(0, 5);
    // A face number without a picture leaves the sprite already on the object.
    if (auto* img = gameObject->get<gp::Image>(); img && face < (int)facePictures.size() && facePictures[face])
        img->sprite = facePictures[face];
}

// ---------------------------------------------------------------- fade cover

const gp::Surface<FadeCover> FadeCover::kSurface{
    gp::field("fadeIn", &FadeCover::fadeIn),
    gp::field("hold", &FadeCover::hold),
    gp::field("fadeOut", &FadeCover::fadeOut),
};

void FadeCover::OnEnable() {
    if (seq_) seq_->kill();
    // A cover hidden halfway may still be partly dark, so every showing starts from clear.
    gameObject->alpha = 0;
    seq_ = E().tweens->sequence();
    seq_->append(E().tweens->fade(gameObject, 1, fadeIn)).appendInterval(hold).append(
        E().tweens->fade(gameObject, 0, fadeOut));
}

void FadeCover::OnDisable() {
    if (seq_) seq_->kill();
    seq_.reset();
}

}  // namespace grimpaw
