// The story and tutorial shown before the player's first run.
//
// Story drives the story panel: eighteen messages typed out letter by letter, five narrative
// messages on the first label, then thirteen tutorial messages on the second, while demo cats
// on the panel show the tap, the absorption and the miss. After the last message the story flag
// is saved and the run panel opens. Story_cat sits on each demo cat and answers its taps.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace grimpaw {

class Story : public gp::ComponentT<Story> {
public:
    static constexpr const char* kTypeName = "Story";
    static const gp::Surface<Story> kSurface;

    gp::GameObject* sine_1 = nullptr;              // the run panel
    gp::GameObject* sine_1_UI = nullptr;           // the run's on-screen interface
    gp::GameObject* sine_3 = nullptr;              // this story panel
    gp::GameObject* fade = nullptr;                // fade overlay, hidden when the run opens
    gp::GameObject* Kodoku_Setumei_text1 = nullptr;       // narrative label (messages 1 to 5)
    gp::GameObject* Kodoku_Setumei_text2 = nullptr;       // tutorial label (message 6 onward)
    gp::GameObject* Kodoku_Setumei_text2_Pict = nullptr;  // picture shown with the tutorial label
    gp::Typewriter* CashStory1 = nullptr;
    gp::Typewriter* CashStory2 = nullptr;
    gp::GameObject* Cat1 = nullptr;  // the demo pair
    gp::GameObject* Cat2 = nullptr;
    gp::GameObject* Cat3 = nullptr;  // the lone demo cat of the miss lesson
    std::vector<gp::GameObject*> Maru;  // 5 marks: the level, the bar, the score, the time, the line
    gp::GameObject* BackTr = nullptr;   // transition overlay shown at the end
    std::vector<gp::GameObject*> hue;   // 2 pictures, shown with narrative messages 2 and 3
    static constexpr int speed = 10;    // typing speed, characters per second
    std::string mes;
    int num = 0;          // message being typed, or once it is typed, the next one
    bool TapOk = false;   // the current message is fully shown: a tap advances
    bool end = false;     // true until the demo absorption has been done
    std::array<std::string, 30> message;  // message table of the current language (slots 1..19)
    std::array<std::string, 2> sub;       // entry 0: font tag in front of each message (CJK/Korean)
    bool CatTap = false;  // waiting for the demo pair to be tapped; screen taps are ignored
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip nice;
    // What each card waits for: the "next" arrow of the narrative label and of the tutorial
    // label, shown only while a tap anywhere goes on, and the hint at the demo pair, shown while
    // only a tap on them does.
    gp::GameObject* next1 = nullptr;
    gp::GameObject* next2 = nullptr;
    gp::GameObject* catHint = nullptr;

    void Awake() override;
    void Update() override;  // the arrows and the hint follow the card

    void Tap();
    void Stori(int story);
    void Tap1();
    void Sub();
    void MessageText();
    void CatPrint();
    void Play();

    // The eighteen messages of language `sub` (0..4), without font tags; empty for other values.
    static const std::array<const char*, 18>* Messages(int sub);
    // The story font tag of language `sub`: empty for Japanese and English.
    static std::string FontTag(int sub);

private:
    void show(gp::GameObject* o, bool on);
    gp::GameObject* mark(size_t i) const { return i < Maru.size() ? Maru[i] : nullptr; }
};

class Story_cat : public gp::ComponentT<Story_cat> {
public:
    static constexpr const char* kTypeName = "Story_cat";
    static const gp::Surface<Story_cat> kSurface;

    gp::GameObject* text1 = nullptr;  // label shown before the demo absorption
    gp::GameObject* text2 = nullptr;  // label shown after it
    gp::GameObject* Story = nullptr;  // the object carrying the Story component
    gp::GameObject* cat1 = nullptr;   // the demo pair: cat1 absorbs,
    gp::GameObject* cat2 = nullptr;   // cat2 is absorbed
    gp::GameObject* arart_2Template = nullptr;  // the miss mark
    gp::GameObject* mouse = nullptr;  // pictures switched on while the pointer is over the cat
    gp::GameObject* mask = nullptr;
    gp::GameObject* cue = nullptr;    // the colour-blind cue of its kind, shown as the setting asks
    grimpaw::Story* CashStory = nullptr;

    void Awake() override;

    void Two();
    void Cat3();
    void Miss(gp::GameObject* ob);
    void Obake_Enter();
    void Obake_Out();
};

}  // namespace grimpaw
