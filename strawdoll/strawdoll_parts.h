// The two small pieces the straw-doll stage copies from templates: the nail (Nail), which picks
// one of its pictures and tilts itself as it goes in, and the curse word (CurseWord), which shows
// one of seventy words; its fall and fade come from the template's Motion.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class Nail final : public gp::ComponentT<Nail> {
public:
    static constexpr const char* kTypeName = "Kugi";
    static const gp::Surface<Nail> kSurface;
    // Nail pictures; the first two are drawn at random, the third is spare art.
    std::vector<gp::SpriteRef> pictures = std::vector<gp::SpriteRef>(3);

    void Start() override;
};

class CurseWord final : public gp::ComponentT<CurseWord> {
public:
    static constexpr const char* kTypeName = "WaraMess";
    static const gp::Surface<CurseWord> kSurface;
    static constexpr int kWordCount = 70;

    gp::Label* label = nullptr;
    std::vector<std::string> wordList;  // filled when a word is created

    void Start() override;

    // The seventy curse words; slots 1, 39, 49 and 60 are empty. Japanese in every language.
    static const std::array<const char*, kWordCount>& words();
};

}  // namespace grimpaw
