// The title screen: TitleScreen drives it (start, mode, gallery, ranking, menu, name, language,
// website, completion picture, button hover). The texts of its menu and completion picture are in
// frontend/title_texts.h, the big cats and the fade cover of a run's start in
// frontend/title_effects.h.
#pragma once
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class BannerAd;
class MenuTexts;
class CompletionTexts;

class TitleScreen : public gp::ComponentT<TitleScreen> {
public:
    static constexpr const char* kTypeName = "Oping";
    static const gp::Surface<TitleScreen> kSurface;

    // Panels and objects of the main scene.
    gp::GameObject* runPanel = nullptr;      // the run panel
    gp::GameObject* runInterface = nullptr;   // the run's on-screen interface
    gp::GameObject* galleryPanel = nullptr;      // the endings gallery
    gp::GameObject* storyPanel = nullptr;      // the story
    gp::GameObject* rankingView = nullptr;      // the ranking view
    gp::GameObject* completionPicture = nullptr;      // the completion picture with the credits
    gp::GameObject* titlePanel = nullptr;          // the title screen itself
    gp::GameObject* titleButtons = nullptr;       // the title buttons
    gp::GameObject* catPicture = nullptr;         // the title's cat picture
    gp::GameObject* bigCatTemplate = nullptr;      // template of one big cat
    gp::GameObject* bigCatParent = nullptr;
    gp::GameObject* bannerObject = nullptr;    // carries the banner (BannerAd)
    grimpaw::BannerAd* bannerAd = nullptr;  // the banner component, found at start
    gp::GameObject* bannerBackdrop = nullptr; // dark strip behind the banner
    gp::GameObject* startFade = nullptr;   // cover shown when a run starts
    gp::Image* modeButtonImage = nullptr;    // mode button background; its colour marks the mode
    std::vector<gp::GameObject*> hoverButtons = std::vector<gp::GameObject*>(5, nullptr);
    gp::GameObject* menuPanel = nullptr;
    int storySeen = 0;                         // the story flag, copied when a run starts
    gp::InputField* nameField = nullptr;  // the player-name field
    gp::Label* nameLabel = nullptr;             // shows the typed name
    grimpaw::MenuTexts* menuTexts = nullptr;
    grimpaw::CompletionTexts* completionTexts = nullptr;

    static constexpr gp::Color kModeRed{200 / 255.f, 0, 0, 1};
    static constexpr gp::Color kModePurple{130 / 255.f, 30 / 255.f, 100 / 255.f, 1};

    void Start() override;

    void startRun();
    gp::Routine switchToRun();
    void openGallery();
    void cycleMode();
    void openRanking();
    void openMenu();
    void closeMenu();
    void openWebsite();
    void showTypedName();
    void saveTypedName();
    void cycleLanguage();
    void openCompletionPicture();
    void closeCompletionPicture();
    void hoverButton(int num);
    void unhoverButton(int num);

    // Whether the title still takes presses: false from the press of start on, so that in the
    // 0.7 s before the run (or the story) no other control opens a panel over it, changes a
    // setting or sounds, and start acts once. The next scene load makes a fresh title.
    bool takesPresses() const { return !started_; }

private:
    bool started_ = false;
    void bigCatBurst();
};

}  // namespace grimpaw
