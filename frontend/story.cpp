#include "frontend/story.h"

#include <stdexcept>

#include "platform/core/binder.h"
#include "platform/core/surface.h"
#include "platform/core/engine.h"
#include "platform/storage/settings.h"
#include "state/game_manager.h"

namespace grimpaw {

namespace {
// A list of objects of a fixed length in the scene data: a wrong count is a scene error naming
// the field.
template <class C, std::vector<gp::GameObject*> C::*list> auto countedObjects(const char* field, size_t n) {
    return gp::custom(field, [field, n](C& c, gp::Binder& b) {
        b.ref(field, c.*list);
        if ((c.*list).size() != n)
            throw std::runtime_error(std::string("field '") + field + "': expected " + std::to_string(n) +
                                     " objects, got " + std::to_string((c.*list).size()));
    });
}
}  // namespace

// ---- StoryPanel ----

const gp::Surface<StoryPanel> StoryPanel::kSurface{
    gp::required("sine_1", &StoryPanel::runPanel),
    gp::required("sine_1_UI", &StoryPanel::runInterface),
    gp::required("sine_3", &StoryPanel::panel),
    gp::required("fade", &StoryPanel::fade),
    gp::required("Kodoku_Setumei_text1", &StoryPanel::narrativeLabel),
    gp::required("Kodoku_Setumei_text2", &StoryPanel::tutorialLabel),
    gp::required("Kodoku_Setumei_text2_Pict", &StoryPanel::tutorialPicture),
    gp::required("Cat1", &StoryPanel::pairCat1),
    gp::required("Cat2", &StoryPanel::pairCat2),
    gp::required("Cat3", &StoryPanel::loneCat),
    countedObjects<StoryPanel, &StoryPanel::marks>("Maru", 5),
    gp::required("BackTr", &StoryPanel::closingCover),
    countedObjects<StoryPanel, &StoryPanel::narrativePictures>("hue", 2),
    gp::required("nice", &StoryPanel::praiseSound),
    gp::optional("next1", &StoryPanel::narrativeNextArrow),
    gp::optional("next2", &StoryPanel::tutorialNextArrow),
    gp::optional("catHint", &StoryPanel::catHint),
    gp::method("Tap", &StoryPanel::tap),
};

// Set-up, when the story panel is first shown.
void StoryPanel::Awake() {
    audioSource = gameObject->get<gp::AudioPlayer>();
    narrativeTyper = narrativeLabel->get<gp::Typewriter>();
    tutorialTyper = tutorialLabel->get<gp::Typewriter>();
    loadMessages();
    demoPending = true;
    messageIndex = messageIndex + 1;
    typeMessage(1);
    show(runInterface, false);
}

void StoryPanel::show(gp::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void StoryPanel::Update() {
    // A tap anywhere goes on once the message is fully shown, unless the card waits for the demo
    // pair; after the last message the run opens by itself.
    bool goesOn = messageShown && !waitingForCatTap && messageIndex <= 19;
    auto follow = [](gp::GameObject* o, bool on) {
        if (o && o->activeSelf() != on) o->SetActive(on);
    };
    follow(narrativeNextArrow, goesOn && messageIndex <= 6);
    follow(tutorialNextArrow, goesOn && messageIndex > 6);
    follow(catHint, waitingForCatTap && pairCat1 && pairCat1->activeSelf());
}

// Types message `num` on the narrative label (label 1) or the tutorial label (anything else).
void StoryPanel::typeMessage(int labelNumber) {
    messageShown = false;
    gp::Typewriter* tw = labelNumber == 1 ? narrativeTyper : tutorialTyper;
    // Taps after the last message ask for slots past the table: those type nothing.
    const std::string& text = messageIndex >= 0 && messageIndex < (int)messages.size() ? messages[(size_t)messageIndex] : messages[0];
    if (tw) {
        tw->Play(text, (float)kTypingSpeed, [this] {
            messageShown = true;
            messageIndex = messageIndex + 1;
        });
    }
    if (labelNumber == 1) {
        if (messageIndex == 2) show(narrativePictures[0], true);
        if (messageIndex == 3) show(narrativePictures[1], true);
    }
}

// The full-screen tap of the story panel: completes the message being typed, or moves on.
void StoryPanel::tap() {
    if (messageIndex <= 5) {
        if (messageShown) typeMessage(1);
        else if (narrativeTyper) narrativeTyper->Skip();
        return;
    }
    if (waitingForCatTap) return;
    if (messageShown) tutorialStep();
    else if (tutorialTyper) tutorialTyper->Skip();
}

// The tutorial step before message `num` is typed on the tutorial label.
void StoryPanel::tutorialStep() {
    switch (messageIndex) {
        case 6:
            show(tutorialLabel, true);
            show(tutorialPicture, true);
            waitingForCatTap = true;
            gp::callLater(this, 0.5f, &StoryPanel::showDemoPair);
            break;
        case 7:
            if (audioSource && praiseSound) audioSource->PlayOneShot(praiseSound);
            break;
        case 8:
            show(mark(0), true);
            break;
        case 11:
            show(mark(1), true);
            show(mark(0), false);
            break;
        case 12:
            show(mark(2), true);
            show(mark(1), false);
            break;
        case 13:
            show(mark(3), true);
            show(mark(2), false);
            break;
        case 14:
            show(mark(3), false);
            show(loneCat, true);
            break;
        case 16:
            show(mark(4), true);
            break;
        case 17:
            show(mark(4), false);
            break;
        case 19: {
            show(closingCover, true);
            // The flag is saved before the run opens, so a launch that ends in the last moments
            // does not show the story again.
            if (GameManager* gm = GameManager::instance()) {
                gm->story = 1;
                gm->saveStory();
            }
            // On the tweening library's timer: the run it opens starts in that frame phase.
            gp::callLater(this, 1.5f, &StoryPanel::openRun);
            break;
        }
        default:
            break;
    }
    typeMessage(2);
}

void StoryPanel::loadMessages() {
    GameManager* gm = GameManager::instance();
    int lang = gm ? gm->language : 0;
    const auto* texts = messageTable(lang);
    if (!texts) return;  // another language index leaves the table as it is
    fontTags[0] = fontTag(lang);
    for (size_t i = 0; i < texts->size(); ++i) messages[i + 1] = fontTags[0] + (*texts)[i];
    messages[19] = "";
}

void StoryPanel::showDemoPair() {
    show(pairCat1, true);
    show(pairCat2, true);
}

// Opens the run: its panel first (the run starts when it is first shown), then its interface.
void StoryPanel::openRun() {
    show(runPanel, true);
    show(fade, false);
    show(runInterface, true);
    show(panel, false);
}

std::string StoryPanel::fontTag(int language) {
    switch (language) {
        case 2: return "<font=\"chine SDF\" material=\"chine SDF-STORY\">";
        case 3: return "<font=\"mini-jian-caocuyuan SDF\" material=\"mini-jian-caocuyuan SDF-story\">";
        case 4: return "<font=\"kankoku SDF\" material=\"kankoku SDF-STORY\">";
        default: return "";
    }
}

// ---- StoryDemoCat ----

const gp::Surface<StoryDemoCat> StoryDemoCat::kSurface{
    gp::required("text1", &StoryDemoCat::beforeLabel),
    gp::required("text2", &StoryDemoCat::afterLabel),
    gp::required("Story", &StoryDemoCat::storyObject),
    gp::required("cat1", &StoryDemoCat::absorbingCat),
    gp::required("cat2", &StoryDemoCat::absorbedCat),
    gp::required("arart_2Template", &StoryDemoCat::missMarkTemplate),
    gp::required("mouse", &StoryDemoCat::hoverPictures),
    gp::required("mask", &StoryDemoCat::hoverMask),
    gp::optional("cue", &StoryDemoCat::cue),
    gp::method("Two", &StoryDemoCat::tapPair),
    gp::method("Cat3", &StoryDemoCat::tapLoneCat),
    gp::method("Obake_Enter", &StoryDemoCat::pointerEnter),
    gp::method("Obake_Out", &StoryDemoCat::pointerLeave),
};

void StoryDemoCat::Awake() {
    story = storyObject->get<grimpaw::StoryPanel>();
    const gp::Settings* st = gp::E().settings.get();
    if (cue) cue->SetActive(st && st->colourCue);
}

// A tap on the demo pair: the demo absorption the first time, a miss at cat1 afterwards.
void StoryDemoCat::tapPair() {
    if (!story) return;
    if (!story->demoPending) {
        showMiss(absorbingCat);
        return;
    }
    if (auto* c1 = absorbingCat->get<StoryDemoCat>()) {
        if (c1->beforeLabel) c1->beforeLabel->SetActive(false);
        if (c1->afterLabel) c1->afterLabel->SetActive(true);
    }
    if (GameManager* gm = GameManager::instance()) gm->playVanishSound();
    story->waitingForCatTap = false;
    story->typeMessage(2);
    if (auto* anim = absorbedCat->get<gp::Animator>()) {
        anim->enabled = true;
        anim->SetTrigger("Mini");
    }
    gp::E().Destroy(absorbedCat, 3.f);
    story->demoPending = false;
}

void StoryDemoCat::tapLoneCat() { showMiss(gameObject); }

// Miss sound, and the miss mark over `ob` for half a second.
void StoryDemoCat::showMiss(gp::GameObject* target) {
    if (GameManager* gm = GameManager::instance()) gm->playMissSound();
    if (!target || !missMarkTemplate) return;
    gp::GameObject* m = gp::E().Instantiate(missMarkTemplate, gameObject);
    m->setWorldPos(target->worldPos());
    m->t.pos.z = 1;
    gp::E().Destroy(m, 0.5f);
}

void StoryDemoCat::pointerEnter() {
    hoverPictures->SetActive(true);
    hoverMask->SetActive(true);
}

void StoryDemoCat::pointerLeave() {
    hoverPictures->SetActive(false);
    hoverMask->SetActive(false);
}

}  // namespace grimpaw
