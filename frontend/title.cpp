/*
 * Turns presses on the title's controls into panel switches and changes of the settings held by
 * GameManager. Start fetches the components that the handlers use, so it has to run before them.
 * Mode and language presses change the stored value, pass it to Game_mode_2 and save it. Game
 * closes the gate that takesPresses tests and hands over to the Start_go coroutine, which opens
 * the next panel after a short wait.
 */
#include "frontend/title.h"

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "frontend/title_texts.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

using gp::E;

// ---------------------------------------------------------------- Oping

const gp::Surface<Oping> Oping::kSurface{
    gp::required("sine_1", &Oping::sine_1),
    gp::required("sine_1_UI", &Oping::sine_1_UI),
    gp::required("sine_2", &Oping::sine_2),
    gp::required("sine_3", &Oping::sine_3),
    gp::required("sine_4", &Oping::sine_4),
    gp::requiredCarrying<grimpaw::Sub_Oping_CreaPic>("sine_5", &Oping::sine_5),
    gp::required("Op", &Oping::Op),
    gp::required("OpBTN", &Oping::OpBTN),
    gp::required("Cat", &Oping::Cat),
    gp::required("BIGCat", &Oping::BIGCat),
    gp::required("BIGCat_plice", &Oping::BIGCat_plice),
    gp::required("GoogleAD", &Oping::GoogleAD),
    gp::required("BannerBlack", &Oping::BannerBlack),
    gp::required("OpingFade", &Oping::OpingFade),
    gp::required("ModeBTN_color", &Oping::ModeBTN_color),
    gp::required("btn", &Oping::btn),
    gp::requiredCarrying<grimpaw::Sub_Oping_menu>("MenuCanvas", &Oping::MenuCanvas),
    gp::field("story", &Oping::story),
    gp::required("inputField", &Oping::inputField),
    gp::required("text", &Oping::text),
    gp::method("Game", &Oping::Game),
    gp::method("Start_go", &Oping::Start_go),
    gp::method("Suti", &Oping::Suti),
    gp::method("Msentaku", &Oping::Msentaku),
    gp::method("Ranking", &Oping::Ranking),
    gp::method("Menu", &Oping::Menu),
    gp::method("Menu_", &Oping::Menu_),
    gp::method("Vetchwood", &Oping::Vetchwood),
    gp::method("InputText", &Oping::InputText),
    gp::method("InputTextEnter", &Oping::InputTextEnter),
    gp::method("Sub", &Oping::Sub),
    gp::method("Huru", &Oping::Huru),
    gp::method("Huru_", &Oping::Huru_),
    gp::method("OnMaus", &Oping::OnMaus),
    gp::method("OutMaus", &Oping::OutMaus),
};

// MenuCanvas and sine_5 must carry their text components, which kSurface demands, because Menu,
// Sub and Huru use the pointers untested. The banner pointer is tested before use in Game.
void Oping::Start() {
    Sub_Oping_menu = MenuCanvas->get<grimpaw::Sub_Oping_menu>();
    Sub_Oping_CreaPic = sine_5->get<grimpaw::Sub_Oping_CreaPic>();
    CashGoogle = GoogleAD->get<AdMob>();
    // Passes on the stored mode once, as Msentaku does so only after a press.
    Game_mode_2::Instance()->Mode_henkan(GameManager::Instance()->mode);
    if (!ads::adsEnabled()) BannerBlack->SetActive(false);  // no banner, so no strip behind it
    // The title loop, quietly (its volume is scene data), until the run or the story hides
    // the title.
    if (auto* music = gameObject->get<gp::AudioPlayer>()) music->Play();
}

void Oping::Game() {
    if (!takesPresses()) return;
    // Set before anything else happens, so a second press returns at the guard and cannot start a
    // second coroutine.
    started_ = true;
    auto* gm = GameManager::Instance();
    gm->Se_start();
    if (CashGoogle) CashGoogle->AdHide();
    BannerBlack->SetActive(false);
    // Only a draw of exactly 1 brings the cats; other draws show the fade cover, so the two never
    // appear together.
    if (E().random.range(0, 10) == 1)
        bigCatBurst();
    else
        OpingFade->SetActive(true);
    StartCoroutine(Start_go());
}

// Five big cats of random size pop up over the screen and vanish after 3 seconds.
void Oping::bigCatBurst() {
    for (int i = 0; i < 5; ++i) {
        gp::GameObject* c = E().Instantiate(BIGCat, BIGCat_plice);
        float x = E().random.range(-175.f, 175.f);
        float y = E().random.range(0.f, 600.f);
        c->t.pos = {x, y, 0};
        // One factor serves both x and y, so a cat keeps its proportions at each size.
        float s = E().random.range(3.f, 6.f);
        c->t.scale = {s, s, 0};
        E().Destroy(c, 3);
    }
}

// Reads the story flag before the wait, so the choice of panel is settled at the press. Only the
// value 1 leads to the run; other values open the story.
gp::Routine Oping::Start_go() {
    story = GameManager::Instance()->story;
    // With the cover's default times it is fully dark from 0.6 s to 0.9 s, so a switch at 0.7 s
    // falls in the dark.
    co_await gp::Wait(0.7f);
    if (story == 1) {
        sine_1->SetActive(true);
        sine_1_UI->SetActive(true);
    } else {
        sine_3->SetActive(true);
    }
    // The title goes off only after the next panel is on, with no wait between, so there is no
    // moment with neither.
    Op->SetActive(false);
    OpBTN->SetActive(false);
    Cat->SetActive(false);
}

// Unlike Menu and Huru, this leaves the title's buttons and cat switched on.
void Oping::Suti() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_2->SetActive(true);
    Game_mode_2::Instance()->Scine2();
}

// Steps through modes 0, 1, 2 and, once all four endings have been seen, 3. From mode 2 with an
// ending missing, the sum 3 fails the test and the mode returns to 0; with all four it stays 3 in
// purple, and the next press makes 4 and returns to 0.
void Oping::Msentaku() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    gm->Se();
    gm->mode += 1;
    bool allEndings = gm->still[0] == 1 && gm->still[1] == 1 && gm->still[2] == 1 && gm->still[3] == 1;
    if (gm->mode == 1 || gm->mode == 2) {
        ModeBTN_color->color = kModeRed;
    } else if (gm->mode == 3 && allEndings) {
        ModeBTN_color->color = kModePurple;
    } else {
        // Past the last mode on offer: back to the first.
        ModeBTN_color->color = kModeRed;
        gm->mode = 0;
    }
    // Comes after the wrap, so the display and the save receive a mode from 0 to 3.
    Game_mode_2::Instance()->Mode_henkan(gm->mode);
    gm->SaveGameData_Mode();
}

// Writes the view anew at each opening: the top entry by its own call, the rest by pairs of
// neighbouring numbers.
void Oping::Ranking() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_4->SetActive(true);
    auto* t = Game_mode_2::Instance();
    t->RankingTitlle_top();
    t->RankingTitlle(1, 2);
    t->RankingTitlle(2, 3);
    t->RankingTitlle(3, 4);
    t->RankingTitlle(4, 5);
    t->RankingTitlle(5, 6);
}

// Rewrites the captions before the canvas appears, so it does not open with texts from an earlier
// language.
void Oping::Menu() {
    if (!takesPresses()) return;
    Sub_Oping_menu->TextChange();
    auto* gm = GameManager::Instance();
    gm->Se_start();
    OpBTN->SetActive(false);
    Cat->SetActive(false);
    MenuCanvas->SetActive(true);
    // The default name is not copied into the field, so a player who never chose one does not have
    // to delete it first.
    if (gm->play_name != GameManager::kDefaultName) {
        // Setting the field's text counts as a change: the name label follows it.
        inputField->SetText(gm->play_name);
        InputText();
    }
}

// Undoes the switches made by Menu. Nothing is saved here, because the name and language handlers
// save for themselves.
void Oping::Menu_() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    OpBTN->SetActive(true);
    Cat->SetActive(true);
    MenuCanvas->SetActive(false);
}

void Oping::Vetchwood() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    E().device->openURL(E().config->website);
}

// Needs no guard, as it changes no setting. InputTextEnter takes the name from this label and not
// from the field, so the label must be brought up to date first.
void Oping::InputText() { text->SetText(inputField->text); }

void Oping::InputTextEnter() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    gm->play_name = text->text;
    gm->SaveGameData_Name();
}

void Oping::Sub() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    auto* t = Game_mode_2::Instance();
    gm->Se();
    gm->sub += 1;
    // With languages 0 to 4, a press at 4 gives 5, which becomes 0 before it is passed on or
    // saved.
    if (!validLanguage(gm->sub)) gm->sub = 0;  // past the last language: back to the first
    t->Sub_henkan(gm->sub);
    gm->SaveGameData_Sub();
    // Menu also rewrites these texts, but only on opening; this call changes them at once.
    Sub_Oping_menu->TextChange();
    t->GrimpawTitleText();
}

void Oping::Huru() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_5->SetActive(true);
    OpBTN->SetActive(false);
    Cat->SetActive(false);
    // Repeated at each opening, since the language may have changed since the last one.
    Sub_Oping_CreaPic->TextChange();
}

void Oping::Huru_() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    sine_5->SetActive(false);
    OpBTN->SetActive(true);
    Cat->SetActive(true);
}

void Oping::OnMaus(int num) {
    if (!takesPresses()) return;
    // An index outside the list or an empty slot is ignored, so the scene may leave buttons
    // unassigned.
    if (num < 0 || num >= (int)btn.size() || !btn[num]) return;
    E().tweens->scale(btn[num], gp::Vec3{1.08f, 1.08f, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

// Has no started_ test, unlike OnMaus, so a button enlarged when start was pressed can still
// shrink back.
void Oping::OutMaus(int num) {
    if (num < 0 || num >= (int)btn.size() || !btn[num]) return;
    E().tweens->scale(btn[num], gp::Vec3{1, 1, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

}  // namespace grimpaw
