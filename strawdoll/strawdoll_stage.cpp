/*
 * Runs timed attempts at nailing a straw doll, as chains of delayed steps. Start finds the run
 * controller and writes the texts, then Start_ schedules the opening, whose step Al7 sets start.
 * While start holds, Update counts the time down and WaraTap drives in nails. Running out of time
 * leads to End, and reaching kNailsToClear leads to EndUshinokoku; both schedule the closing and
 * return to the run through handBack. attempt_ ties every delayed step to the attempt that queued
 * it.
 */
#include "strawdoll/strawdoll_stage.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "run/run_controller.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {

void show(gp::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Whole seconds, to the nearest, as the curse-time label shows them.
std::string wholeSeconds(float s) { return std::to_string((long)std::lround(s)); }

// Card slots by language: the opening cards, then the failure cards.
constexpr std::array<int, kLanguageCount> kOpeningSlot{0, 1, 2, 8, 3};
// Together the two tables use each slot from 0 to 9 once. Al5, Al6, Al5_ and Al7_ list the same
// slots by hand, so a change here must be made there too.
constexpr std::array<int, kLanguageCount> kFailureSlot{4, 5, 6, 9, 7};

}  // namespace

// ---------------- texts ----------------

std::string Waraningyou::nailCaption(int sub) {
    static constexpr LanguageRow t{"五寸釘", "Nails", "釘子", "钉子", "못"};
    return validLanguage(sub) ? t[(size_t)sub] : std::string();
}

std::string Waraningyou::timeCaption(int sub) {
    static constexpr LanguageRow t{"残りの丑の刻", "Curse time", "詛咒時間", "诅咒时间", "저주의 시간"};
    return validLanguage(sub) ? t[(size_t)sub] : std::string();
}

int Waraningyou::openingCard(int sub) { return validLanguage(sub) ? kOpeningSlot[(size_t)sub] : -1; }
int Waraningyou::failureCard(int sub) { return validLanguage(sub) ? kFailureSlot[(size_t)sub] : -1; }

// Searches both tables, since slots do not follow the language order: slots 8 and 9 both give 3,
// and slot 10 gives -1.
int Waraningyou::cardLanguage(int slot) {
    for (int sub = 0; sub < kLanguageCount; ++sub)
        if (kOpeningSlot[(size_t)sub] == slot || kFailureSlot[(size_t)sub] == slot) return sub;
    return -1;
}

std::string Waraningyou::cardText(int slot) {
    // A big title line and a smaller line under it.
    static constexpr LanguageRow opening{
        "<size=92>丑の刻参り</size>\n藁人形に五寸釘を打て！",
        "<size=80>Hour of the Ox</size>\nNail the straw doll!",
        "<size=92>丑時參拜</size>\n把釘子釘進稻草人！",
        "<size=92>丑时参拜</size>\n把钉子钉进稻草人！",
        "<size=92>축시 참배</size>\n짚인형에 못을 박아라!",
    };
    static constexpr LanguageRow failure{
        "<size=92>呪い失敗</size>\n丑の刻は過ぎ去った……",
        "<size=80>Curse failed</size>\nThe hour of the ox has passed...",
        "<size=92>詛咒失敗</size>\n丑時已經過去了……",
        "<size=92>诅咒失败</size>\n丑时已经过去了……",
        "<size=92>저주 실패</size>\n축시가 지나갔다…",
    };
    int sub = cardLanguage(slot);
    if (sub < 0) return {};
    // The slot is known to be in one of the two tables, so if it is not the opening slot it is the
    // failure one. Slot 9 gives language 3, whose opening slot is 8, hence the failure text.
    return kOpeningSlot[(size_t)sub] == slot ? opening[(size_t)sub] : failure[(size_t)sub];
}

// ---------------- scene data ----------------

const gp::Surface<Waraningyou> Waraningyou::kSurface{
    gp::required("Back", &Waraningyou::Back),
    gp::required("Game_mode_", &Waraningyou::Game_mode_),
    gp::required("Kugi", &Waraningyou::Kugi),
    gp::required("Eff", &Waraningyou::Eff),
    gp::required("Mess", &Waraningyou::Mess),
    gp::required("timeText", &Waraningyou::timeText),
    gp::required("timeTextBox", &Waraningyou::timeTextBox),
    gp::required("KugiText", &Waraningyou::KugiText),
    gp::required("kugiTextBox", &Waraningyou::kugiTextBox),
    gp::required("kugiText_kugi", &Waraningyou::kugiText_kugi),
    gp::required("kugiText_time", &Waraningyou::kugiText_time),
    gp::required("still1", &Waraningyou::still1),
    gp::required("still2", &Waraningyou::still2),
    gp::required("Mepica1", &Waraningyou::Mepica1),
    gp::required("Mepica2", &Waraningyou::Mepica2),
    gp::required("WaraOB", &Waraningyou::WaraOB),
    gp::required("Tishibuki", &Waraningyou::Tishibuki),
    gp::required("Al_sub", &Waraningyou::Al_sub),
    gp::required("feel", &Waraningyou::feel),
    gp::required("KugiSE", &Waraningyou::KugiSE),
    gp::optional("canvas", &Waraningyou::canvas),
    gp::field("time", &Waraningyou::time),
    gp::field("kugi", &Waraningyou::kugi),
    gp::method("Start_", &Waraningyou::Start_),
    gp::method("WaraTap", &Waraningyou::WaraTap),
    gp::method("Text", &Waraningyou::Text),
    gp::method("Color", &Waraningyou::Color),
    gp::method("End", &Waraningyou::End),
    gp::method("EndUshinokoku", &Waraningyou::EndUshinokoku),
};

// Queues a step that runs only if its attempt is still the current one. A step queued when
// attempt_ was 3 does nothing once Start_ has raised it to 4.
void Waraningyou::after(float seconds, void (Waraningyou::*step)()) {
    gp::callLater(this, seconds, [step, attempt = attempt_](Waraningyou& w) {
        if (w.attempt_ == attempt) (w.*step)();
    });
}

void Waraningyou::handBack() {
    if (gameMode) gameMode->WaraningyouGamen4();
}

// Clearing the list drops the pointers to the destroyed nails, so a second call finds nothing to
// destroy.
void Waraningyou::pullNails() {
    for (gp::GameObject* nail : Kugi_List) gp::E().Destroy(nail);
    Kugi_List.clear();
}

void Waraningyou::playOnRun(const gp::AudioClip& c) {
    if (gameMode && gameMode->audioSource) gameMode->audioSource->PlayOneShot(c);
}

// Tweens x and y to s and keeps the object's own z scale.
void Waraningyou::popTo(gp::GameObject* o, float s, float seconds) {
    if (o) gp::E().tweens->scale(o, gp::Vec3{s, s, o->t.scale.z}, seconds);
}

// ---------------- the first show ----------------

void Waraningyou::Start() {
    gameMode = Game_mode_ ? Game_mode_->get<Game_mode>() : nullptr;
    wara = WaraOB;
    waraPict = WaraOB ? WaraOB->get<gp::Image>() : nullptr;
    GameManager* gm = GameManager::Instance();
    // Without a manager the texts are written in language 0. Start_ does not write them again.
    writeTexts(gm ? gm->sub : 0);
    Start_();
}

void Waraningyou::writeTexts(int sub) {
    Game_mode_2* texts = Game_mode_2::Instance();
    if (validLanguage(sub)) {
        gp::FontRef font = texts ? texts->font(sub) : gp::FontRef{"jp_font"};
        if (kugiText_kugi) {
            kugiText_kugi->SetText(nailCaption(sub));
            kugiText_kugi->font = font;
        }
        if (kugiText_time) {
            kugiText_time->SetText(timeCaption(sub));
            kugiText_time->font = font;
        }
    }
    // Each title card is in its own language, whatever the current one.
    for (int slot = 0; slot < (int)Al_sub.size(); ++slot) {
        // The label sits on a child named "Text"; a card without one, or a slot that belongs to no
        // language, is skipped.
        gp::GameObject* card = Al_sub[(size_t)slot];
        gp::GameObject* t = card ? card->find("Text") : nullptr;
        gp::Label* l = t ? t->get<gp::Label>() : nullptr;
        int lang = cardLanguage(slot);
        if (!l || lang < 0) continue;
        l->SetText(cardText(slot));
        if (texts) l->font = texts->font(lang);
    }
}

// ---------------- an attempt's opening ----------------

void Waraningyou::Start_() {
    // Raised before anything is queued: steps left from the last attempt drop out, and those
    // queued below carry the new number.
    ++attempt_;
    time = kCurseTime;
    // Stays false through the opening, so Update and WaraTap do nothing until Al7 sets it.
    start = false;
    // The last attempt's nails, if its closing never came to pull them.
    pullNails();
    // The box flips in before play starts: let it show this attempt's time, not the last "END".
    if (timeText) timeText->SetText(wholeSeconds(time));
    playOnRun(feel);
    if (gp::GameObject* bin = gameMode ? gameMode->BinR : nullptr) {
        gp::E().tweens->move(bin, {-800, 0, 0}, 1.5f);
        gp::E().tweens->rotate(bin, {0, 100, 0}, 1.5f);
    }
    after(0.5f, &Waraningyou::Flame1);
    after(2.3f, &Waraningyou::Al1);
    after(2.6f, &Waraningyou::Al2);
    after(2.9f, &Waraningyou::Al3);
    after(3.2f, &Waraningyou::Al4);
    after(4.5f, &Waraningyou::Al5);
    after(4.5f, &Waraningyou::Table);
    // Al5 starts shrinking the card and the splashes at 4.5 seconds and takes 0.3, so hiding them
    // at 4.8 does not cut the shrink short.
    after(4.8f, &Waraningyou::Al6);
    after(4.8f, &Waraningyou::Al7);
}

void Waraningyou::Flame1() {
    if (gameMode) {
        gameMode->WaraningyouGamen();
        playOnRun(gameMode->se_arart_5_2);
    }
    show(Mepica1, true);
    show(Mepica2, true);
    Me1 = Mepica1;
    Me2 = Mepica2;
    for (gp::GameObject* eye : {Me1, Me2}) {
        if (!eye) continue;
        auto& tw = *gp::E().tweens;
        float z = eye->t.scale.z;
        auto seq = tw.sequence();
        // The two tweens run one after the other: half a second growing to full size, then half a
        // second shrinking to nothing.
        seq->append(tw.scale(eye, gp::Vec3{1, 1, z}, 0.5f));
        seq->append(tw.scale(eye, gp::Vec3{0, 0, z}, 0.5f));
    }
}

// Shared by the opening and the failure ending. The index is not checked, so Tishibuki must hold
// at least three entries, any of which may be null.
static void splash(Waraningyou& w, int i) {
    if (GameManager* gm = GameManager::Instance()) gm->Se_kati();
    gp::GameObject* o = w.Tishibuki[(size_t)i];
    show(o, true);
    if (o) gp::E().tweens->scale(o, gp::Vec3{1, 1, o->t.scale.z}, 0.2f);
}

void Waraningyou::Al1() { splash(*this, 0); }
void Waraningyou::Al2() { splash(*this, 1); }
void Waraningyou::Al3() { splash(*this, 2); }

void Waraningyou::Al4() {
    if (GameManager* gm = GameManager::Instance()) {
        gm->Se_kati();
        // An invalid language gives -1; the sound has played by then, but no card appears.
        int slot = openingCard(gm->sub);
        if (slot >= 0) {
            gp::GameObject* card = Al_sub[(size_t)slot];
            show(card, true);
            popTo(card, 1, 0.2f);
        }
    }
}

void Waraningyou::Al5() {
    if (GameManager* gm = GameManager::Instance()) gm->Se_bon();
    for (gp::GameObject* o : Tishibuki) popTo(o, 0, 0.3f);
    // Shrinks all five opening cards, so it need not know which one was shown. End queues this
    // step as well, for the splashes.
    for (int slot : {0, 1, 2, 3, 8}) popTo(Al_sub[(size_t)slot], 0, 0.3f);
}

// Brings in the time and nail boxes, undoing the zero scale and half turn that EndStep1 gives
// them.
void Waraningyou::Table() {
    auto& tw = *gp::E().tweens;
    for (gp::GameObject* box : {timeTextBox, kugiTextBox}) {
        if (!box) continue;
        show(box, true);
        tw.scale(box, gp::Vec3{1, 1, box->t.scale.z}, 0.5f);
        tw.rotate(box, {0, 0, 0}, 0.5f);
    }
}

void Waraningyou::Al6() {
    for (gp::GameObject* o : Tishibuki) show(o, false);
    for (int slot : {0, 1, 2, 3, 8}) show(Al_sub[(size_t)slot], false);
}

void Waraningyou::Al7() {
    if (wara) {
        gp::E().tweens->scale(wara, gp::Vec3{1, 1, wara->t.scale.z}, 0.5f);
        gp::E().tweens->rotate(wara, {0, 0, 360}, 0.5f);
    }
    if (gameMode) gameMode->WaraningyouGamen2();
    // From here on the time runs and taps count.
    start = true;
}

// ---------------- play ----------------

void Waraningyou::Update() {
    if (!start) return;
    time -= gp::E().clock.dt;
    // A time of exactly zero is still play, and 0.4 seconds left already reads "0" because the
    // label rounds.
    if (!(time < 0)) {
        if (timeText) timeText->SetText(wholeSeconds(time));
        return;
    }
    if (timeText) timeText->SetText("END");
    End();
    // Makes End run once per attempt: the next Update returns at its first line instead of queuing
    // the whole ending again.
    start = false;
}

void Waraningyou::WaraTap() {
    if (!start) return;
    auto& e = gp::E();
    if (gameMode) gameMode->Score_UP(10);
    // The third nail sound is not drawn.
    int r = e.random.range(0, 2);
    if (r < (int)KugiSE.size()) playOnRun(KugiSE[(size_t)r]);

    gp::Vec2 p = e.input ? e.input->position() : gp::Vec2{};
    // Undoes the canvas's world transform to turn the pointer position into canvas coordinates.
    // Without a canvas the position is used as it is.
    if (canvas) p = canvas->worldMatrix().inverse().apply(p);

    if (Kugi && wara) {
        gp::GameObject* nail = e.Instantiate(Kugi, wara);
        // Only x and y come from the tap; depth, rotation and scale are the template's.
        nail->t.pos = {p.x, p.y, Kugi->t.pos.z};
        nail->t.rot = Kugi->t.rot;
        nail->t.scale = Kugi->t.scale;
        // Nails stay until pullNails destroys them through this list, while the hit effect below
        // is destroyed after half a second.
        Kugi_List.push_back(nail);
    }
    if (Eff) {
        gp::GameObject* hit = e.Instantiate(Eff, gameObject);
        hit->t.pos = {p.x, p.y, Eff->t.pos.z};
        hit->t.rot = Eff->t.rot;
        hit->t.scale = Eff->t.scale;
        e.Destroy(hit, 0.5f);
    }
    // Called twice so that two words fall for every tap.
    Text();
    Text();

    if (waraPict) waraPict->color = gp::Color::rgba8(200, 80, 80, 200);
    // The red flash lasts a tenth of a second, then Color puts back the doll's current tint.
    after(0.1f, &Waraningyou::Color);

    // One step redder per tap. The cast keeps the value within a byte, so 0 would wrap to 255.
    colorR = (uint8_t)(colorR - 1);
    kugi += 1;
    if (KugiText) KugiText->SetText(std::to_string(kugi));
    // Equality is enough because kugi rises by one per tap, and the ending clears start, which
    // stops further taps.
    if (kugi == kNailsToClear) EndUshinokoku();
}

void Waraningyou::Text() {
    if (!Mess || !Back) return;
    auto& e = gp::E();
    gp::GameObject* word = e.Instantiate(Mess, Back);
    // Words begin at a random x within 288 units of the centre and at height 600, and are
    // destroyed after four seconds.
    float x = e.random.range(-288.f, 288.f);
    word->t.pos = {x, 600, 0};
    e.Destroy(word, 4.f);
}

void Waraningyou::Color() {
    // colorR supplies green and blue while red stays full: at 204 both are 204 / 255 = 0.8, a
    // light red.
    if (waraPict) waraPict->color = gp::Color{1, colorR / 255.f, colorR / 255.f, 1};
}

// ---------------- the failure ending ----------------

void Waraningyou::End() {
    // Replays the three splashes, shows the failure card, then closes the stage. EndStep1 folds
    // the boxes from 2.5 to 3.0 seconds, handBack returns to the run at 3.0, and EndStep2 switches
    // this object off at 3.1.
    if (gameMode) gameMode->WaraningyouGamen3();
    after(0.3f, &Waraningyou::Al1);
    after(0.6f, &Waraningyou::Al2);
    after(0.9f, &Waraningyou::Al3);
    after(1.2f, &Waraningyou::Al4_);
    after(2.0f, &Waraningyou::Al5);
    after(2.0f, &Waraningyou::Al5_);
    after(2.0f, &Waraningyou::Al7_);
    after(2.3f, &Waraningyou::Al6);
    after(2.5f, &Waraningyou::EndStep1);
    after(3.0f, &Waraningyou::handBack);
    after(3.1f, &Waraningyou::EndStep2);
}

// The counterpart of Al4 for a failed attempt, taking its card from the failure slots.
void Waraningyou::Al4_() {
    if (GameManager* gm = GameManager::Instance()) {
        gm->Se_kati();
        int slot = failureCard(gm->sub);
        if (slot >= 0) {
            gp::GameObject* card = Al_sub[(size_t)slot];
            show(card, true);
            popTo(card, 1, 0.2f);
        }
    }
}

void Waraningyou::Al5_() {
    for (int slot : {4, 5, 6, 7, 9}) popTo(Al_sub[(size_t)slot], 0, 0.3f);
}

void Waraningyou::Al7_() {
    // The slots are those of kFailureSlot. EndUshinokoku also calls this step, to shrink the doll
    // away; hiding cards that were not shown changes nothing.
    for (int slot : {4, 5, 6, 7, 9}) show(Al_sub[(size_t)slot], false);
    if (wara) {
        gp::E().tweens->scale(wara, gp::Vec3{0, 0, wara->t.scale.z}, 0.5f);
        gp::E().tweens->rotate(wara, {0, 0, 0}, 0.5f);
    }
}

// ---------------- the success ending ----------------

void Waraningyou::EndUshinokoku() {
    if (timeText) timeText->SetText("END");
    // Stops the countdown, so Update cannot start the failure ending on top of this one.
    start = false;
    kugi = 0;
    GameManager* gm = GameManager::Instance();
    // Records the success on the shared manager before the run is told that play is over.
    if (gm) gm->WaraCrear = true;
    if (gameMode) gameMode->WaraningyouGamen3();
    if (gm) gm->Se_usinokoku1();
    show(still1, true);
    Al7_();
    after(2.0f, &Waraningyou::Still2);
    // Turn1 shrinks the first picture from 3.0 to 3.5 seconds, and Turn2 then hides both.
    after(3.0f, &Waraningyou::Turn1);
    after(3.5f, &Waraningyou::Turn2);
    after(3.5f, &Waraningyou::EndStep1);
    after(3.5f, &Waraningyou::EndStep2);
    after(3.7f, &Waraningyou::handBack);
}

void Waraningyou::Still2() {
    if (GameManager* gm = GameManager::Instance()) gm->Se_usinokoku2();
    show(still2, true);
    if (gameMode) gameMode->DokunokiriEnd();
}

void Waraningyou::Turn1() { popTo(still1, 0, 0.5f); }

void Waraningyou::Turn2() {
    show(still1, false);
    show(still2, false);
}

// ---------------- closing, both endings ----------------

void Waraningyou::EndStep1() {
    show(timeTextBox, true);
    auto& tw = *gp::E().tweens;
    for (gp::GameObject* box : {timeTextBox, kugiTextBox}) {
        if (!box) continue;
        tw.scale(box, gp::Vec3{0, 0, box->t.scale.z}, 0.5f);
        tw.rotate(box, {180, 0, 0}, 0.5f);
    }
}

void Waraningyou::EndStep2() {
    playOnRun(feel);
    if (gp::GameObject* bin = gameMode ? gameMode->BinR : nullptr) {
        auto& tw = *gp::E().tweens;
        // Brings the bin back from x = -800 and the 100 degree turn that Start_ gave it.
        tw.move(bin, {0, -76, 0}, 0.5f);
        tw.scale(bin, gp::Vec3{1, 1.1f, bin->t.scale.z}, 0.5f);
        tw.rotate(bin, {0, 0, 0}, 0.5f);
    }
    show(timeTextBox, false);
    show(kugiTextBox, false);
    pullNails();
    // Done last, once the boxes are hidden and the nails destroyed, so the next attempt does not
    // open on this one's leftovers.
    show(gameObject, false);
}

}  // namespace grimpaw
