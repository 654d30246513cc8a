// The endings gallery: four buttons, one per ending; an unlocked ending opens its picture with
// its comment, a locked one answers with the refusal sound. Back closes the picture, or the
// gallery when no picture is open.
#pragma once
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class EndingsGallery : public gp::ComponentT<EndingsGallery> {
public:
    static constexpr const char* kTypeName = "Sutill";
    static const gp::Surface<EndingsGallery> kSurface;
    gp::GameObject* picture = nullptr;  // the full-size picture (carries EndingPicture)
    std::vector<gp::GameObject*> endingButtons = std::vector<gp::GameObject*>(4, nullptr);
    bool pictureOpen = false;

    void Start() override;
    // 0 back; 1..4 open ending num - 1 (1 rank C, 2 B, 3 A, 4 S).
    void pressButton(int num);
    void openPicture(int num);
};

class EndingPicture : public gp::ComponentT<EndingPicture> {
public:
    static constexpr const char* kTypeName = "Pict";
    static const gp::Surface<EndingPicture> kSurface;
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(4);  // by ending: 0 C, 1 B, 2 A, 3 S
    void showEnding(int num);
};

}  // namespace grimpaw
