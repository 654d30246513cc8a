// The endings gallery: four buttons, one per ending; an unlocked ending opens its picture with
// its comment, a locked one answers with the refusal sound. Back closes the picture, or the
// gallery when no picture is open.
#pragma once
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class Sutill : public gp::ComponentT<Sutill> {
public:
    static constexpr const char* kTypeName = "Sutill";
    static const gp::Surface<Sutill> kSurface;
    gp::GameObject* pict = nullptr;  // the full-size picture (carries Pict)
    std::vector<gp::GameObject*> Botns = std::vector<gp::GameObject*>(4, nullptr);
    std::vector<gp::GameObject*> Mess = std::vector<gp::GameObject*>(4, nullptr);  // kept for the scene, unused
    bool pict_mode = false;

    void Start() override;
    // 0 back; 1..4 open ending num - 1 (1 rank C, 2 B, 3 A, 4 S).
    void Botn(int num);
    void Pic(int num);
};

class Pict : public gp::ComponentT<Pict> {
public:
    static constexpr const char* kTypeName = "Pict";
    static const gp::Surface<Pict> kSurface;
    std::vector<gp::SpriteRef> Still = std::vector<gp::SpriteRef>(4);  // by ending: 0 C, 1 B, 2 A, 3 S
    void Change(int num);
};

}  // namespace grimpaw
