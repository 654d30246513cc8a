// The texts of the title's panels in the player's language: MenuTexts writes the menu's,
// CompletionTexts the completion picture's (thanks, credits, the hint for going back).
#pragma once
#include <string>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

// The menu's texts in the current language.
class MenuTexts : public gp::ComponentT<MenuTexts> {
public:
    static constexpr const char* kTypeName = "Sub_Oping_menu";
    static const gp::Surface<MenuTexts> kSurface;
    gp::Label* heading = nullptr;     // heading
    gp::Label* nameCaption = nullptr;    // caption of the name field
    gp::Label* languageCaption = nullptr;      // caption of the language button
    gp::Label* websiteCaption = nullptr;   // caption of the makers' website button
    gp::Label* contactLine = nullptr;  // contact line
    gp::Label* controlsCaption = nullptr; // caption of the button that opens the Controls page
    void writeTexts();
};

// The texts of the completion picture: thanks, credits and the hint for going back.
class CompletionTexts : public gp::ComponentT<CompletionTexts> {
public:
    static constexpr const char* kTypeName = "Sub_Oping_CreaPic";
    static const gp::Surface<CompletionTexts> kSurface;
    gp::Label* thanks = nullptr;
    gp::Label* credits = nullptr;  // rich text
    gp::Label* backHint = nullptr;
    void writeTexts();

    // The people named in the credits.
    static constexpr const char* kPlanner = "Kaede Mori";
    static constexpr const char* kIllustrator = "Ren Aoyama";
    // The credits text of language `sub` (empty for an unknown language).
    static std::string creditsText(int language);
};

}  // namespace grimpaw
