// The title screen: Oping drives it (start, mode, gallery, ranking, menu, name, language,
// website, completion picture, button hover). The texts of its menu and completion picture are in
// frontend/title_texts.h, the big cats and the fade cover of a run's start in
// frontend/title_effects.h.
#pragma once
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class AdMob;
class Sub_Oping_menu;
class Sub_Oping_CreaPic;

class Oping : public gp::ComponentT<Oping> {
public:
    static constexpr const char* kTypeName = "Oping";
    static const gp::Surface<Oping> kSurface;

    // Panels and objects of the main scene.
    gp::GameObject* sine_1 = nullptr;      // the run panel
    gp::GameObject* sine_1_UI = nullptr;   // the run's on-screen interface
    gp::GameObject* sine_2 = nullptr;      // the endings gallery
    gp::GameObject* sine_3 = nullptr;      // the story
    gp::GameObject* sine_4 = nullptr;      // the ranking view
    gp::GameObject* sine_5 = nullptr;      // the completion picture with the credits
    gp::GameObject* Op = nullptr;          // the title screen itself
    gp::GameObject* OpBTN = nullptr;       // the title buttons
    gp::GameObject* Cat = nullptr;         // the title's cat picture
    gp::GameObject* BIGCat = nullptr;      // template of one big cat
    gp::GameObject* BIGCat_plice = nullptr;
    gp::GameObject* GoogleAD = nullptr;    // carries the banner (AdMob)
    grimpaw::AdMob* CashGoogle = nullptr;  // the banner component, found at start
    gp::GameObject* BannerBlack = nullptr; // dark strip behind the banner
    gp::GameObject* OpingFade = nullptr;   // cover shown when a run starts
    gp::Image* ModeBTN_color = nullptr;    // mode button background; its colour marks the mode
    std::vector<gp::GameObject*> btn = std::vector<gp::GameObject*>(5, nullptr);
    gp::GameObject* MenuCanvas = nullptr;
    int story = 0;                         // the story flag, copied when a run starts
    gp::InputField* inputField = nullptr;  // the player-name field
    gp::Label* text = nullptr;             // shows the typed name
    grimpaw::Sub_Oping_menu* Sub_Oping_menu = nullptr;
    grimpaw::Sub_Oping_CreaPic* Sub_Oping_CreaPic = nullptr;

    static constexpr gp::Color kModeRed{200 / 255.f, 0, 0, 1};
    static constexpr gp::Color kModePurple{130 / 255.f, 30 / 255.f, 100 / 255.f, 1};

    void Start() override;

    void Game();
    gp::Routine Start_go();
    void Suti();
    void Msentaku();
    void Ranking();
    void Menu();
    void Menu_();
    void Vetchwood();
    void InputText();
    void InputTextEnter();
    void Sub();
    void Huru();
    void Huru_();
    void OnMaus(int num);
    void OutMaus(int num);

    // Whether the title still takes presses: false from the press of start on, so that in the
    // 0.7 s before the run (or the story) no other control opens a panel over it, changes a
    // setting or sounds, and start acts once. The next scene load makes a fresh title.
    bool takesPresses() const { return !started_; }

private:
    bool started_ = false;
    void bigCatBurst();
};

}  // namespace grimpaw
