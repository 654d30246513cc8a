/*
 * Turns presses on the title's controls into panel switches and changes of settings, which live in
 * GameManager and are saved there as they change. Start() looks up the text and banner components
 * once, and the handlers rely on those pointers afterwards. Starting a run sets started_, which
 * makes the handlers guarded by takesPresses() return at once, and a coroutine then swaps the
 * title for the run or the story. The menu and the completion picture hide the title buttons and
 * the cat while they are open, and their close handlers bring them back.
 */
#include "frontend/title.h"

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "frontend/title_texts.h"
#include "state/game_config.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/tween.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

using gp::E;

// ---------------------------------------------------------------- TitleScreen

const gp::Surface<TitleScreen> TitleScreen::kSurface{
    gp::required("sine_1", &TitleScreen::runPanel),
    gp::required("sine_1_UI", &TitleScreen::runInterface),
    gp::required("sine_2", &TitleScreen::galleryPanel),
    gp::required("sine_3", &TitleScreen::storyPanel),
    gp::required("sine_4", &TitleScreen::rankingView),
    gp::requiredCarrying<grimpaw::CompletionTexts>("sine_5", &TitleScreen::completionPicture),
    gp::required("Op", &TitleScreen::titlePanel),
    gp::required("OpBTN", &TitleScreen::titleButtons),
    gp::required("Cat", &TitleScreen::catPicture),
    gp::required("BIGCat", &TitleScreen::bigCatTemplate),
    gp::required("BIGCat_plice", &TitleScreen::bigCatParent),
    gp::required("GoogleAD", &TitleScreen::bannerObject),
    gp::required("BannerBlack", &TitleScreen::bannerBackdrop),
    gp::required("OpingFade", &TitleScreen::startFade),
    gp::required("ModeBTN_color", &TitleScreen::modeButtonImage),
    gp::required("btn", &TitleScreen::hoverButtons),
    gp::requiredCarrying<grimpaw::MenuTexts>("MenuCanvas", &TitleScreen::menuPanel),
    gp::field("story", &TitleScreen::storySeen),
    gp::required("inputField", &TitleScreen::nameField),
    gp::required("text", &TitleScreen::nameLabel),
    gp::method("Game", &TitleScreen::startRun),
    gp::method("Suti", &TitleScreen::openGallery),
    gp::method("Msentaku", &TitleScreen::cycleMode),
    gp::method("Ranking", &TitleScreen::openRanking),
    gp::method("Menu", &TitleScreen::openMenu),
    gp::method("Menu_", &TitleScreen::closeMenu),
    gp::method("Vetchwood", &TitleScreen::openWebsite),
    gp::method("InputText", &TitleScreen::showTypedName),
    gp::method("InputTextEnter", &TitleScreen::saveTypedName),
    gp::method("Sub", &TitleScreen::cycleLanguage),
    gp::method("Huru", &TitleScreen::openCompletionPicture),
    gp::method("Huru_", &TitleScreen::closeCompletionPicture),
    gp::method("OnMaus", &TitleScreen::hoverButton),
    gp::method("OutMaus", &TitleScreen::unhoverButton),
};

// The menu and completion handlers use the two text components without a null check, so both
// lookups have to succeed here. The banner may be absent: startRun() tests for it.
void TitleScreen::Start() {
    menuTexts = menuPanel->get<grimpaw::MenuTexts>();
    completionTexts = completionPicture->get<grimpaw::CompletionTexts>();
    bannerAd = bannerObject->get<BannerAd>();
    SharedTexts::instance()->writeModeText(GameManager::instance()->mode);
    if (!ads::adsEnabled()) bannerBackdrop->SetActive(false);  // no banner, so no strip behind it
    // The title loop, quietly (its volume is scene data), until the run or the story hides
    // the title.
    if (auto* music = gameObject->get<gp::AudioPlayer>()) music->Play();
}

void TitleScreen::startRun() {
    if (!takesPresses()) return;
    // Set before anything else happens, so a second press during the wait returns at the guard and
    // cannot start a second coroutine.
    started_ = true;
    auto* gm = GameManager::instance();
    gm->playStartSound();
    if (bannerAd) bannerAd->removeBanner();
    bannerBackdrop->SetActive(false);
    // Drawing a 1 brings the big cats instead of the fade cover; the two never appear together.
    if (E().random.range(0, 10) == 1)
        bigCatBurst();
    else
        startFade->SetActive(true);
    // Runs alongside whichever effect was chosen above; the panels change only after its wait.
    StartCoroutine(switchToRun());
}

// Five big cats of random size pop up over the screen and vanish after 3 seconds.
void TitleScreen::bigCatBurst() {
    for (int i = 0; i < 5; ++i) {
        gp::GameObject* c = E().Instantiate(bigCatTemplate, bigCatParent);
        float x = E().random.range(-175.f, 175.f);
        float y = E().random.range(0.f, 600.f);
        c->t.pos = {x, y, 0};
        // One draw serves both axes, so a cat grows three to six times without being stretched.
        float s = E().random.range(3.f, 6.f);
        c->t.scale = {s, s, 0};
        // Removal is booked as each cat is made, so no list of the copies has to be kept.
        E().Destroy(c, 3);
    }
}

// Copies the story flag first, so the choice of panel rests on its value at the press, not after
// the wait. With the fade cover's default times the screen is fully dark from 0.6 s to 0.9 s, so a
// switch at 0.7 s falls inside that span. Changing either the wait or the cover's times can make
// the switch visible.
gp::Routine TitleScreen::switchToRun() {
    storySeen = GameManager::instance()->story;
    co_await gp::Wait(0.7f);
    // Only the value 1 goes straight to the run; any other value shows the story first.
    if (storySeen == 1) {
        runPanel->SetActive(true);
        runInterface->SetActive(true);
    } else {
        storyPanel->SetActive(true);
    }
    titlePanel->SetActive(false);
    titleButtons->SetActive(false);
    catPicture->SetActive(false);
}

void TitleScreen::openGallery() {
    if (!takesPresses()) return;
    GameManager::instance()->playStartSound();
    galleryPanel->SetActive(true);
    SharedTexts::instance()->writeGalleryTexts();
}

// Steps to the next mode and wraps to 0. Mode 3 is on offer only when all four endings are flagged
// 1. With them the presses give 0, 1, 2, 3, 0; without them 2 becomes 3, fails the test below and
// ends as 0.
void TitleScreen::cycleMode() {
    if (!takesPresses()) return;
    auto* gm = GameManager::instance();
    gm->playVanishSound();
    gm->mode += 1;
    bool allEndings = gm->endings[0] == 1 && gm->endings[1] == 1 && gm->endings[2] == 1 && gm->endings[3] == 1;
    if (gm->mode == 1 || gm->mode == 2) {
        modeButtonImage->color = kModeRed;
    } else if (gm->mode == 3 && allEndings) {
        modeButtonImage->color = kModePurple;
    } else {
        // Past the last mode on offer: back to the first.
        modeButtonImage->color = kModeRed;
        gm->mode = 0;
    }
    // Written and saved only after the wrap, so a mode that is not on offer never reaches the
    // label or the save.
    SharedTexts::instance()->writeModeText(gm->mode);
    gm->saveMode();
}

void TitleScreen::openRanking() {
    if (!takesPresses()) return;
    GameManager::instance()->playStartSound();
    rankingView->SetActive(true);
    auto* t = SharedTexts::instance();
    t->writeRankingHeading();
    t->writeRankingCaption(1, 2);
    t->writeRankingCaption(2, 3);
    t->writeRankingCaption(3, 4);
    t->writeRankingCaption(4, 5);
    t->writeRankingCaption(5, 6);
}

void TitleScreen::openMenu() {
    if (!takesPresses()) return;
    menuTexts->writeTexts();
    auto* gm = GameManager::instance();
    gm->playStartSound();
    titleButtons->SetActive(false);
    catPicture->SetActive(false);
    menuPanel->SetActive(true);
    // While the name is still the default, the field is left as it is instead of being filled with
    // that default.
    if (gm->playerName != GameManager::kDefaultName) {
        // Setting the field's text counts as a change: the name label follows it.
        nameField->SetText(gm->playerName);
        showTypedName();
    }
}

// Mirrors openMenu(): whatever that hides has to be shown again here.
void TitleScreen::closeMenu() {
    if (!takesPresses()) return;
    GameManager::instance()->playVanishSound();
    titleButtons->SetActive(true);
    catPicture->SetActive(true);
    menuPanel->SetActive(false);
}

void TitleScreen::openWebsite() {
    if (!takesPresses()) return;
    GameManager::instance()->playVanishSound();
    E().device->openURL(gameConfig().website);
}

// Has no takesPresses() guard because it only copies text. The label it fills is what
// saveTypedName() stores.
void TitleScreen::showTypedName() { nameLabel->SetText(nameField->text); }

void TitleScreen::saveTypedName() {
    if (!takesPresses()) return;
    auto* gm = GameManager::instance();
    // Taken from the label, not the field, so showTypedName() must have run after the last edit.
    gm->playerName = nameLabel->text;
    gm->saveName();
}

void TitleScreen::cycleLanguage() {
    if (!takesPresses()) return;
    auto* gm = GameManager::instance();
    auto* t = SharedTexts::instance();
    gm->playVanishSound();
    gm->language += 1;
    if (!validLanguage(gm->language)) gm->language = 0;  // past the last language: back to the first
    // The language is applied and saved before the menu texts and game titles are rewritten, so
    // text already on screen changes with the press.
    t->applyLanguage(gm->language);
    gm->saveLanguage();
    menuTexts->writeTexts();
    t->writeGameTitles();
}

void TitleScreen::openCompletionPicture() {
    if (!takesPresses()) return;
    GameManager::instance()->playStartSound();
    completionPicture->SetActive(true);
    titleButtons->SetActive(false);
    catPicture->SetActive(false);
    completionTexts->writeTexts();
}

void TitleScreen::closeCompletionPicture() {
    if (!takesPresses()) return;
    GameManager::instance()->playVanishSound();
    completionPicture->SetActive(false);
    titleButtons->SetActive(true);
    catPicture->SetActive(true);
}

void TitleScreen::hoverButton(int num) {
    if (!takesPresses()) return;
    // The number comes from the scene's event data, and a slot may be empty, so both are checked
    // before the tween.
    if (num < 0 || num >= (int)hoverButtons.size() || !hoverButtons[num]) return;
    E().tweens->scale(hoverButtons[num], gp::Vec3{1.08f, 1.08f, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

// Works even after start is pressed, unlike hoverButton(), so a button enlarged at that moment can
// still shrink back.
void TitleScreen::unhoverButton(int num) {
    if (num < 0 || num >= (int)hoverButtons.size() || !hoverButtons[num]) return;
    E().tweens->scale(hoverButtons[num], gp::Vec3{1, 1, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

}  // namespace grimpaw
