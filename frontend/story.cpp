#include "frontend/story.h"

#include <stdexcept>

#include "platform/binder.h"
#include "platform/surface.h"
#include "platform/engine.h"
#include "platform/settings.h"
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

// ---- Story ----

const gp::Surface<Story> Story::kSurface{
    gp::required("sine_1", &Story::sine_1),
    gp::required("sine_1_UI", &Story::sine_1_UI),
    gp::required("sine_3", &Story::sine_3),
    gp::required("fade", &Story::fade),
    gp::required("Kodoku_Setumei_text1", &Story::Kodoku_Setumei_text1),
    gp::required("Kodoku_Setumei_text2", &Story::Kodoku_Setumei_text2),
    gp::required("Kodoku_Setumei_text2_Pict", &Story::Kodoku_Setumei_text2_Pict),
    gp::required("Cat1", &Story::Cat1),
    gp::required("Cat2", &Story::Cat2),
    gp::required("Cat3", &Story::Cat3),
    countedObjects<Story, &Story::Maru>("Maru", 5),
    gp::required("BackTr", &Story::BackTr),
    countedObjects<Story, &Story::hue>("hue", 2),
    gp::field("mes", &Story::mes),
    gp::required("nice", &Story::nice),
    gp::optional("next1", &Story::next1),
    gp::optional("next2", &Story::next2),
    gp::optional("catHint", &Story::catHint),
    gp::method("Tap", &Story::Tap),
    gp::method("Stori", &Story::Stori),
    gp::method("Tap1", &Story::Tap1),
    gp::method("Sub", &Story::Sub),
    gp::method("MessageText", &Story::MessageText),
    gp::method("CatPrint", &Story::CatPrint),
    gp::method("Play", &Story::Play),
};

// Set-up, when the story panel is first shown.
void Story::Awake() {
    audioSource = gameObject->get<gp::AudioPlayer>();
    CashStory1 = Kodoku_Setumei_text1->get<gp::Typewriter>();
    CashStory2 = Kodoku_Setumei_text2->get<gp::Typewriter>();
    MessageText();
    end = true;
    num = num + 1;
    Stori(1);
    show(sine_1_UI, false);
}

void Story::show(gp::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void Story::Update() {
    // A tap anywhere goes on once the message is fully shown, unless the card waits for the demo
    // pair; after the last message the run opens by itself.
    bool goesOn = TapOk && !CatTap && num <= 19;
    auto follow = [](gp::GameObject* o, bool on) {
        if (o && o->activeSelf() != on) o->SetActive(on);
    };
    follow(next1, goesOn && num <= 6);
    follow(next2, goesOn && num > 6);
    follow(catHint, CatTap && Cat1 && Cat1->activeSelf());
}

// Types message `num` on the narrative label (story 1) or the tutorial label (anything else).
void Story::Stori(int story) {
    TapOk = false;
    gp::Typewriter* tw = story == 1 ? CashStory1 : CashStory2;
    // Taps after the last message ask for slots past the table: those type nothing.
    const std::string& text = num >= 0 && num < (int)message.size() ? message[(size_t)num] : message[0];
    if (tw) {
        tw->Play(text, (float)speed, [this] {
            TapOk = true;
            num = num + 1;
        });
    }
    if (story == 1) {
        if (num == 2) show(hue[0], true);
        if (num == 3) show(hue[1], true);
    }
}

// The full-screen tap of the story panel: completes the message being typed, or moves on.
void Story::Tap() {
    if (num <= 5) {
        if (TapOk) Stori(1);
        else if (CashStory1) CashStory1->Skip();
        return;
    }
    if (CatTap) return;
    if (TapOk) Tap1();
    else if (CashStory2) CashStory2->Skip();
}

// The tutorial step before message `num` is typed on the tutorial label.
void Story::Tap1() {
    switch (num) {
        case 6:
            show(Kodoku_Setumei_text2, true);
            show(Kodoku_Setumei_text2_Pict, true);
            CatTap = true;
            gp::callLater(this, 0.5f, &Story::CatPrint);
            break;
        case 7:
            if (audioSource && nice) audioSource->PlayOneShot(nice);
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
            show(Cat3, true);
            break;
        case 16:
            show(mark(4), true);
            break;
        case 17:
            show(mark(4), false);
            break;
        case 19: {
            show(BackTr, true);
            // The flag is saved before the run opens, so a launch that ends in the last moments
            // does not show the story again.
            if (GameManager* gm = GameManager::Instance()) {
                gm->story = 1;
                gm->SaveGameData_Story();
            }
            gp::callLater(this, 1.5f, &Story::Play);
            break;
        }
        default:
            break;
    }
    Stori(2);
}

void Story::Sub() {
    TapOk = true;
    num = num + 1;
}

void Story::MessageText() {
    GameManager* gm = GameManager::Instance();
    int lang = gm ? gm->sub : 0;
    const auto* texts = Messages(lang);
    if (!texts) return;  // another language index leaves the table as it is
    sub[0] = FontTag(lang);
    for (size_t i = 0; i < texts->size(); ++i) message[i + 1] = sub[0] + (*texts)[i];
    message[19] = "";
}

void Story::CatPrint() {
    show(Cat1, true);
    show(Cat2, true);
}

// Opens the run: its panel first (the run starts when it is first shown), then its interface.
void Story::Play() {
    show(sine_1, true);
    show(fade, false);
    show(sine_1_UI, true);
    show(sine_3, false);
}

std::string Story::FontTag(int sub) {
    switch (sub) {
        case 2: return "<font=\"chine SDF\" material=\"chine SDF-STORY\">";
        case 3: return "<font=\"mini-jian-caocuyuan SDF\" material=\"mini-jian-caocuyuan SDF-story\">";
        case 4: return "<font=\"kankoku SDF\" material=\"kankoku SDF-STORY\">";
        default: return "";
    }
}

// ---- Story_cat ----

const gp::Surface<Story_cat> Story_cat::kSurface{
    gp::required("text1", &Story_cat::text1),
    gp::required("text2", &Story_cat::text2),
    gp::required("Story", &Story_cat::Story),
    gp::required("cat1", &Story_cat::cat1),
    gp::required("cat2", &Story_cat::cat2),
    gp::required("arart_2Template", &Story_cat::arart_2Template),
    gp::required("mouse", &Story_cat::mouse),
    gp::required("mask", &Story_cat::mask),
    gp::optional("cue", &Story_cat::cue),
    gp::method("Two", &Story_cat::Two),
    gp::method("Cat3", &Story_cat::Cat3),
    gp::method("Miss", &Story_cat::Miss),
    gp::method("Obake_Enter", &Story_cat::Obake_Enter),
    gp::method("Obake_Out", &Story_cat::Obake_Out),
};

void Story_cat::Awake() {
    CashStory = Story->get<grimpaw::Story>();
    const gp::Settings* st = gp::E().settings.get();
    if (cue) cue->SetActive(st && st->colourCue);
}

// A tap on the demo pair: the demo absorption the first time, a miss at cat1 afterwards.
void Story_cat::Two() {
    if (!CashStory) return;
    if (!CashStory->end) {
        Miss(cat1);
        return;
    }
    if (auto* c1 = cat1->get<Story_cat>()) {
        if (c1->text1) c1->text1->SetActive(false);
        if (c1->text2) c1->text2->SetActive(true);
    }
    if (GameManager* gm = GameManager::Instance()) gm->Se();
    CashStory->CatTap = false;
    CashStory->Stori(2);
    if (auto* anim = cat2->get<gp::Animator>()) {
        anim->enabled = true;
        anim->SetTrigger("Mini");
    }
    gp::E().Destroy(cat2, 3.f);
    CashStory->end = false;
}

void Story_cat::Cat3() { Miss(gameObject); }

// Miss sound, and the miss mark over `ob` for half a second.
void Story_cat::Miss(gp::GameObject* ob) {
    if (GameManager* gm = GameManager::Instance()) gm->Se_no();
    if (!ob || !arart_2Template) return;
    gp::GameObject* m = gp::E().Instantiate(arart_2Template, gameObject);
    m->setWorldPos(ob->worldPos());
    m->t.pos.z = 1;
    gp::E().Destroy(m, 0.5f);
}

void Story_cat::Obake_Enter() {
    mouse->SetActive(true);
    mask->SetActive(true);
}

void Story_cat::Obake_Out() {
    mouse->SetActive(false);
    mask->SetActive(false);
}

}  // namespace grimpaw
