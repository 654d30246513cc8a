// Mode pictures: pictures chosen by the manager's mode when their object is first shown
// (background, mode icon, mode face, the face beside the jar), and the cleared pictures after the
// straw-doll stage.
#pragma once
#include <vector>

#include "platform/object.h"
#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

// Shared by the four pictures: the first time the object is shown, its image takes entry `mode`.
class ModePicture {
protected:
    bool chosen_ = false;
    static void choose(gp::GameObject* o, const std::vector<gp::SpriteRef>& list, bool& chosen);
};

class Back : public gp::ComponentT<Back>, ModePicture {
public:
    static constexpr const char* kTypeName = "Back";
    std::vector<gp::SpriteRef> BG = std::vector<gp::SpriteRef>(5);  // modes 0..3, then cleared
    static const gp::Surface<Back> kSurface;
    void OnEnable() override;
    void WaraCrea();
};

class ModeIcon : public gp::ComponentT<ModeIcon>, ModePicture {
public:
    static constexpr const char* kTypeName = "ModeIcon";
    std::vector<gp::SpriteRef> Icon = std::vector<gp::SpriteRef>(4);
    static const gp::Surface<ModeIcon> kSurface;
    void OnEnable() override;
};

class ModeTextFace : public gp::ComponentT<ModeTextFace>, ModePicture {
public:
    static constexpr const char* kTypeName = "ModeTextFace";
    std::vector<gp::SpriteRef> icon = std::vector<gp::SpriteRef>(4);
    static const gp::Surface<ModeTextFace> kSurface;
    void OnEnable() override;
};

class Gamemode_Senri : public gp::ComponentT<Gamemode_Senri>, ModePicture {
public:
    static constexpr const char* kTypeName = "Gamemode_Senri";
    std::vector<gp::SpriteRef> hue = std::vector<gp::SpriteRef>(5);  // modes 0..3, then cleared
    static const gp::Surface<Gamemode_Senri> kSurface;
    void OnEnable() override;
    void Al(int num);  // white tint with opacity num/255
    void Face();
};

}  // namespace grimpaw
