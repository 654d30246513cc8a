// Mode pictures: pictures chosen by the manager's mode when their object is first shown
// (background, mode icon, mode face, the face beside the jar), and the cleared pictures after the
// straw-doll stage.
#pragma once
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

// Shared by the four pictures: the first time the object is shown, its image takes entry `mode`.
class ModePicture {
protected:
    bool chosen_ = false;
    static void choose(gp::GameObject* o, const std::vector<gp::SpriteRef>& list, bool& chosen);
};

class ModeBackground : public gp::ComponentT<ModeBackground>, ModePicture {
public:
    static constexpr const char* kTypeName = "Back";
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(5);  // modes 0..3, then cleared
    static const gp::Surface<ModeBackground> kSurface;
    void OnEnable() override;
    void showCleared();
};

class ModeIcon : public gp::ComponentT<ModeIcon>, ModePicture {
public:
    static constexpr const char* kTypeName = "ModeIcon";
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(4);
    static const gp::Surface<ModeIcon> kSurface;
    void OnEnable() override;
};

class ModeTextFace : public gp::ComponentT<ModeTextFace>, ModePicture {
public:
    static constexpr const char* kTypeName = "ModeTextFace";
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(4);
    static const gp::Surface<ModeTextFace> kSurface;
    void OnEnable() override;
};

class JarFace : public gp::ComponentT<JarFace>, ModePicture {
public:
    static constexpr const char* kTypeName = "Gamemode_Senri";
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(5);  // modes 0..3, then cleared
    static const gp::Surface<JarFace> kSurface;
    void OnEnable() override;
    void setOpacity(int alpha);  // white tint with opacity num/255
    void showCleared();
};

}  // namespace grimpaw
