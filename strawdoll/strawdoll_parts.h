// The two small pieces the straw-doll stage copies from templates: the nail (Kugi), which picks
// one of its pictures and tilts itself as it goes in, and the curse word (WaraMess), which shows
// one of seventy words; its fall and fade come from the template's Motion.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class Kugi final : public gp::ComponentT<Kugi> {
public:
    static constexpr const char* kTypeName = "Kugi";
    static const gp::Surface<Kugi> kSurface;
    // Nail pictures; the first two are drawn at random, the third is spare art.
    std::vector<gp::SpriteRef> kugi = std::vector<gp::SpriteRef>(3);

    void Start() override;
};

class WaraMess final : public gp::ComponentT<WaraMess> {
public:
    static constexpr const char* kTypeName = "WaraMess";
    static const gp::Surface<WaraMess> kSurface;
    static constexpr int num = 70;

    gp::Label* Text = nullptr;
    std::vector<std::string> Message;  // filled when a word is created

    void Start() override;

    // The seventy curse words; slots 1, 39, 49 and 60 are empty. Japanese in every language.
    static const std::array<const char*, num>& words();
};

}  // namespace grimpaw
