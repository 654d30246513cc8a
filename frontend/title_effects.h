// What the title shows as a run starts: the big cats that now and then pop up over the screen
// (TitleBigCat, one of five faces each), and the dark cover that hides the switch of panels
// (FadeCover).
#pragma once
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"

namespace grimpaw {

// A big cat shows one of five faces, chosen when it is created.
class TitleBigCat : public gp::ComponentT<TitleBigCat> {
public:
    static constexpr const char* kTypeName = "BigCat_OP";
    static const gp::Surface<TitleBigCat> kSurface;
    std::vector<gp::SpriteRef> facePictures = std::vector<gp::SpriteRef>(6);
    int face = -1;  // the face drawn, for tools and tests
    void Awake() override;
};

// The title's fade cover: each time it is shown it darkens over `fadeIn` seconds, holds, then
// clears over `fadeOut` seconds, so the switch of panels underneath happens in the dark. It
// never takes taps. The run hides it when play begins.
class FadeCover : public gp::ComponentT<FadeCover> {
public:
    static constexpr const char* kTypeName = "FadeCover";
    static const gp::Surface<FadeCover> kSurface;
    float fadeIn = 0.6f;
    float hold = 0.3f;
    float fadeOut = 0.6f;
    void OnEnable() override;
    void OnDisable() override;
private:
    gp::SequencePtr seq_;
};

}  // namespace grimpaw
