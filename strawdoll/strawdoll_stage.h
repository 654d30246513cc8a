// Waraningyou: the straw-doll bonus stage of the fourth mode, on the stage panel "Run/Wara".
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

#include "platform/object.h"
#include "platform/surface.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace grimpaw {

class Game_mode;

class Waraningyou final : public gp::ComponentT<Waraningyou> {
public:
    static constexpr const char* kTypeName = "Waraningyou";
    static const gp::Surface<Waraningyou> kSurface;

    static constexpr int kNailsToClear = 250;
    static constexpr float kCurseTime = 16;

    Game_mode* gameMode = nullptr;  // the run controller, taken at the first show

    // ---- scene data ----
    gp::GameObject* Back = nullptr;        // parent of the curse words
    gp::GameObject* Game_mode_ = nullptr;  // the run panel
    gp::GameObject* Kugi = nullptr;        // nail template (carries a Kugi component)
    gp::GameObject* Eff = nullptr;         // hit-effect template
    gp::GameObject* Mess = nullptr;        // curse-word template (carries a WaraMess component)
    gp::Label* timeText = nullptr;         // remaining curse time
    gp::GameObject* timeTextBox = nullptr;
    gp::Label* KugiText = nullptr;         // nail count
    gp::GameObject* kugiTextBox = nullptr;
    gp::Label* kugiText_kugi = nullptr;    // caption of the nail count
    gp::Label* kugiText_time = nullptr;    // caption of the curse time
    gp::GameObject* still1 = nullptr;      // the two pictures of the success ending
    gp::GameObject* still2 = nullptr;
    gp::GameObject* Mepica1 = nullptr;     // the two flashing eyes of the opening
    gp::GameObject* Mepica2 = nullptr;
    gp::GameObject* WaraOB = nullptr;      // the straw doll (its touch area calls WaraTap)
    // Blood splashes of the title cards.
    std::vector<gp::GameObject*> Tishibuki = std::vector<gp::GameObject*>(3, nullptr);
    // Title cards by language: slots 0, 1, 2, 8, 3 open an attempt (languages 0..4), slots
    // 4, 5, 6, 9, 7 close a failed one. Each card's "Text" child carries its caption.
    std::vector<gp::GameObject*> Al_sub = std::vector<gp::GameObject*>(10, nullptr);
    gp::AudioClip feel;  // the start and the end of the stage
    std::vector<gp::AudioClip> KugiSE = std::vector<gp::AudioClip>(3);
    gp::GameObject* canvas = nullptr;  // taps are placed in the coordinates of this rectangle

    // ---- state ----
    gp::GameObject* Me1 = nullptr;  // cached rectangles of the eyes
    gp::GameObject* Me2 = nullptr;
    gp::GameObject* wara = nullptr;  // rectangle and image of the doll, cached at the first show
    gp::Image* waraPict = nullptr;
    uint8_t colorR = 255;            // the doll's red fade: one step per nail, never reset
    bool start = false;              // taps count and the clock runs
    float time = kCurseTime;         // remaining curse time
    int kugi = 0;                    // nails since the last clear (or since the scene loaded)
    std::vector<gp::GameObject*> Kugi_List;  // the nails on the doll

    void Start() override;  // the first show
    void Update() override;

    // An attempt and its opening.
    void Start_();
    void Flame1();
    void Al1();
    void Al2();
    void Al3();
    void Al4();
    void Al5();
    void Table();
    void Al6();
    void Al7();

    // Play.
    void WaraTap();
    void Text();
    void Color();

    // The two endings.
    void End();
    void EndUshinokoku();
    void Al4_();
    void Al5_();
    void Al7_();
    void EndStep1();
    void EndStep2();
    void Still2();
    void Turn1();
    void Turn2();

    // Texts of the stage, by language index 0..4 (empty for another index).
    static std::string nailCaption(int sub);
    static std::string timeCaption(int sub);
    // The caption of title card `slot` (0..9); its language follows from the slot.
    static std::string cardText(int slot);
    // The language of title card `slot`, or -1.
    static int cardLanguage(int slot);
    // The opening and the failure card slot of language `sub`, or -1.
    static int openingCard(int sub);
    static int failureCard(int sub);

private:
    // The attempt under way, counted from 1. Every timer belongs to the attempt that started it
    // and does nothing once another has begun: a closing that comes late (the bar filled again
    // as the run resumed) must not hide the next attempt's panel.
    int attempt_ = 0;
    // Runs `step` after `seconds` (gp::callLater) if this attempt is still the one under way.
    void after(float seconds, void (Waraningyou::*step)());
    void handBack();  // the run resumes (WaraningyouGamen4 of the run controller)
    void pullNails();
    void playOnRun(const gp::AudioClip& c);
    void popTo(gp::GameObject* o, float scale, float seconds);
    void writeTexts(int sub);
};

}  // namespace grimpaw
