// StrawDollStage: the straw-doll bonus stage of the fourth mode, on the stage panel "Run/Wara".
//
// The run controller pauses the run and shows the panel when the bonus bar fills. An attempt
// opens with flashing eyes, blood splashes and a title card (about 4.8 s), then gives 16 s of
// curse time in which every tap on the doll drives a nail at the touched point, scores and
// throws two curse words. The 250th nail (counted over every attempt since the scene loaded)
// clears the stage; running out of time fails it. Either way a closing sequence folds the
// displays away, brings the jar back, pulls the nails and hands the screen back to the run.
//
// Every step of the sequences is a one-shot timer of the tweening library, never cancelled;
// a timer that fires after the scene was reloaded finds no live component and does nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"

namespace grimpaw {

class RunController;

class StrawDollStage final : public gp::ComponentT<StrawDollStage> {
public:
    static constexpr const char* kTypeName = "Waraningyou";
    static const gp::Surface<StrawDollStage> kSurface;

    static constexpr int kNailsToClear = 250;
    static constexpr float kCurseTime = 16;

    RunController* runController = nullptr;  // the run controller, taken at the first show

    // ---- scene data ----
    gp::GameObject* curseWordParent = nullptr;        // parent of the curse words
    gp::GameObject* runPanel = nullptr;  // the run panel
    gp::GameObject* nailTemplate = nullptr;        // nail template (carries a Nail component)
    gp::GameObject* hitEffectTemplate = nullptr;         // hit-effect template
    gp::GameObject* curseWordTemplate = nullptr;        // curse-word template (carries a CurseWord component)
    gp::Label* timeText = nullptr;         // remaining curse time
    gp::GameObject* timeBox = nullptr;
    gp::Label* nailCountText = nullptr;         // nail count
    gp::GameObject* nailCountBox = nullptr;
    gp::Label* nailCaptionText = nullptr;    // caption of the nail count
    gp::Label* timeCaptionText = nullptr;    // caption of the curse time
    gp::GameObject* successPicture1 = nullptr;      // the two pictures of the success ending
    gp::GameObject* successPicture2 = nullptr;
    gp::GameObject* flashingEye1 = nullptr;     // the two flashing eyes of the opening
    gp::GameObject* flashingEye2 = nullptr;
    gp::GameObject* doll = nullptr;      // the straw doll (its touch area calls tapDoll)
    // Blood splashes of the title cards.
    std::vector<gp::GameObject*> bloodSplashes = std::vector<gp::GameObject*>(3, nullptr);
    // Title cards by language: slots 0, 1, 2, 8, 3 open an attempt (languages 0..4), slots
    // 4, 5, 6, 9, 7 close a failed one. Each card's "Text" child carries its caption.
    std::vector<gp::GameObject*> titleCards = std::vector<gp::GameObject*>(10, nullptr);
    gp::AudioClip stageSound;  // the start and the end of the stage
    std::vector<gp::AudioClip> nailSounds = std::vector<gp::AudioClip>(3);
    gp::GameObject* canvas = nullptr;  // taps are placed in the coordinates of this rectangle

    // ---- state ----
    gp::GameObject* eye1 = nullptr;  // cached rectangles of the eyes
    gp::GameObject* eye2 = nullptr;
    gp::GameObject* dollRect = nullptr;  // rectangle and image of the doll, cached at the first show
    gp::Image* dollImage = nullptr;
    uint8_t redFade = 255;            // the doll's red fade: one step per nail, never reset
    bool cursing = false;              // taps count and the clock runs
    float timeLeft = kCurseTime;         // remaining curse time
    int nailCount = 0;                    // nails since the last clear (or since the scene loaded)
    std::vector<gp::GameObject*> nails;  // the nails on the doll

    void Start() override;  // the first show
    void Update() override;

    // An attempt and its opening.
    void startAttempt();
    void flashEyes();
    void splashBlood1();
    void splashBlood2();
    void splashBlood3();
    void showOpeningCard();
    void shrinkSplashesAndOpeningCards();
    void showCounters();
    void hideSplashesAndOpeningCards();
    void beginCursing();

    // Play.
    void tapDoll();
    void throwCurseWord();
    void restoreDollColour();

    // The two endings.
    void failAttempt();
    void clearStage();
    void showFailureCard();
    void shrinkFailureCards();
    void hideFailureCardsAndDoll();
    void foldCounters();
    void closeStage();
    void showSecondSuccessPicture();
    void shrinkFirstSuccessPicture();
    void hideSuccessPictures();

    // Texts of the stage, by language index 0..4 (empty for another index).
    static std::string nailCaption(int language);
    static std::string timeCaption(int language);
    // The caption of title card `slot` (0..9); its language follows from the slot.
    static std::string cardText(int slot);
    // The language of title card `slot`, or -1.
    static int cardLanguage(int slot);
    // The opening and the failure card slot of language `sub`, or -1.
    static int openingCard(int language);
    static int failureCard(int language);

private:
    // The attempt under way, counted from 1. Every timer belongs to the attempt that started it
    // and does nothing once another has begun: a closing that comes late (the bar filled again
    // as the run resumed) must not hide the next attempt's panel.
    int attempt_ = 0;
    // Runs `step` after `seconds` (gp::callLater) if this attempt is still the one under way.
    void after(float seconds, void (StrawDollStage::*step)());
    void handBack();  // the run resumes (resumeAfterStrawDoll of the run controller)
    void pullNails();
    void playOnRun(const gp::AudioClip& c);
    void popTo(gp::GameObject* o, float scale, float seconds);
    void writeTexts(int language);
};

}  // namespace grimpaw
