// The texts of the title's panels in the player's language: Sub_Oping_menu writes the menu's,
// Sub_Oping_CreaPic the completion picture's (thanks, credits, the hint for going back).
#pragma once
#include <string>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

// The menu's texts in the current language.
class Sub_Oping_menu : public gp::ComponentT<Sub_Oping_menu> {
public:
    static constexpr const char* kTypeName = "Sub_Oping_menu";
    static const gp::Surface<Sub_Oping_menu> kSurface;
    gp::Label* menu = nullptr;     // heading
    gp::Label* names = nullptr;    // caption of the name field
    gp::Label* sub = nullptr;      // caption of the language button
    gp::Label* create = nullptr;   // caption of the makers' website button
    gp::Label* setumei = nullptr;  // contact line
    gp::Label* controls = nullptr; // caption of the button that opens the Controls page
    void TextChange();
};

// The texts of the completion picture: thanks, credits and the hint for going back.
class Sub_Oping_CreaPic : public gp::ComponentT<Sub_Oping_CreaPic> {
public:
    static constexpr const char* kTypeName = "Sub_Oping_CreaPic";
    static const gp::Surface<Sub_Oping_CreaPic> kSurface;
    gp::Label* mess = nullptr;
    gp::Label* creator = nullptr;  // rich text
    gp::Label* retruns = nullptr;
    void TextChange();

    // The people named in the credits.
    static constexpr const char* kPlanner = "Kaede Mori";
    static constexpr const char* kIllustrator = "Ren Aoyama";
    // The credits text of language `sub` (empty for an unknown language).
    static std::string creatorText(int sub);
};

}  // namespace grimpaw
