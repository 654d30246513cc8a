// The story and tutorial shown before the player's first run.
//
// StoryPanel drives the story panel: eighteen messages typed out letter by letter, five narrative
// messages on the first label, then thirteen tutorial messages on the second, while demo cats
// on the panel show the tap, the absorption and the miss. After the last message the story flag
// is saved and the run panel opens. StoryDemoCat sits on each demo cat and answers its taps.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"

namespace grimpaw {

class StoryPanel : public gp::ComponentT<StoryPanel> {
public:
    static constexpr const char* kTypeName = "Story";
    static const gp::Surface<StoryPanel> kSurface;

    gp::GameObject* runPanel = nullptr;              // the run panel
    gp::GameObject* runInterface = nullptr;           // the run's on-screen interface
    gp::GameObject* panel = nullptr;              // this story panel
    gp::GameObject* fade = nullptr;                // fade overlay, hidden when the run opens
    gp::GameObject* narrativeLabel = nullptr;       // narrative label (messages 1 to 5)
    gp::GameObject* tutorialLabel = nullptr;       // tutorial label (message 6 onward)
    gp::GameObject* tutorialPicture = nullptr;  // picture shown with the tutorial label
    gp::Typewriter* narrativeTyper = nullptr;
    gp::Typewriter* tutorialTyper = nullptr;
    gp::GameObject* pairCat1 = nullptr;  // the demo pair
    gp::GameObject* pairCat2 = nullptr;
    gp::GameObject* loneCat = nullptr;  // the lone demo cat of the miss lesson
    std::vector<gp::GameObject*> marks;  // 5 marks: the level, the bar, the score, the time, the line
    gp::GameObject* closingCover = nullptr;   // transition overlay shown at the end
    std::vector<gp::GameObject*> narrativePictures;   // 2 pictures, shown with narrative messages 2 and 3
    static constexpr int kTypingSpeed = 10;    // typing speed, characters per second
    int messageIndex = 0;          // message being typed, or once it is typed, the next one
    bool messageShown = false;   // the current message is fully shown: a tap advances
    bool demoPending = false;     // true until the demo absorption has been done
    std::array<std::string, 30> messages;  // message table of the current language (slots 1..19)
    std::array<std::string, 2> fontTags;       // entry 0: font tag in front of each message (CJK/Korean)
    bool waitingForCatTap = false;  // waiting for the demo pair to be tapped; screen taps are ignored
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip praiseSound;
    // What each card waits for: the "next" arrow of the narrative label and of the tutorial
    // label, shown only while a tap anywhere goes on, and the hint at the demo pair, shown while
    // only a tap on them does.
    gp::GameObject* narrativeNextArrow = nullptr;
    gp::GameObject* tutorialNextArrow = nullptr;
    gp::GameObject* catHint = nullptr;

    void Awake() override;
    void Update() override;  // the arrows and the hint follow the card

    void tap();
    void typeMessage(int labelNumber);
    void tutorialStep();
    void loadMessages();
    void showDemoPair();
    void openRun();

    // The eighteen messages of language `sub` (0..4), without font tags; empty for other values.
    static const std::array<const char*, 18>* messageTable(int language);
    // The story font tag of language `sub`: empty for Japanese and English.
    static std::string fontTag(int language);

private:
    void show(gp::GameObject* o, bool on);
    gp::GameObject* mark(size_t i) const { return i < marks.size() ? marks[i] : nullptr; }
};

class StoryDemoCat : public gp::ComponentT<StoryDemoCat> {
public:
    static constexpr const char* kTypeName = "Story_cat";
    static const gp::Surface<StoryDemoCat> kSurface;

    gp::GameObject* beforeLabel = nullptr;  // label shown before the demo absorption
    gp::GameObject* afterLabel = nullptr;  // label shown after it
    gp::GameObject* storyObject = nullptr;  // the object carrying the StoryPanel component
    gp::GameObject* absorbingCat = nullptr;   // the demo pair: cat1 absorbs,
    gp::GameObject* absorbedCat = nullptr;   // cat2 is absorbed
    gp::GameObject* missMarkTemplate = nullptr;  // the miss mark
    gp::GameObject* hoverPictures = nullptr;  // pictures switched on while the pointer is over the cat
    gp::GameObject* hoverMask = nullptr;
    gp::GameObject* cue = nullptr;    // the colour-blind cue of its kind, shown as the setting asks
    grimpaw::StoryPanel* story = nullptr;

    void Awake() override;

    void tapPair();
    void tapLoneCat();
    void showMiss(gp::GameObject* target);
    void pointerEnter();
    void pointerLeave();
};

}  // namespace grimpaw
