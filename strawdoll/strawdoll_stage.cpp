#include "strawdoll/strawdoll_stage.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/input.h"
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

// A later entry into the stage starts it again (RunController::enterStrawDoll).
[[maybe_unused]] const bool kRestartsOnEntry = [] {
    RunController::restartStrawDoll = [](gp::GameObject& panel) {
        if (auto* stage = panel.get<StrawDollStage>()) stage->startAttempt();
    };
    return true;
}();

}  // namespace

// ---------------- texts ----------------

std::string StrawDollStage::nailCaption(int language) {
    static constexpr LanguageRow t{"五寸釘", "Nails", "釘子", "钉子", "못"};
    return validLanguage(language) ? t[(size_t)language] : std::string();
}

std::string StrawDollStage::timeCaption(int language) {
    static constexpr LanguageRow t{"残りの丑の刻", "Curse time", "詛咒時間", "诅咒时间", "저주의 시간"};
    return validLanguage(language) ? t[(size_t)language] : std::string();
}

int StrawDollStage::openingCard(int language) { return validLanguage(language) ? kOpeningSlot[(size_t)language] : -1; }
int StrawDollStage::failureCard(int language) { return validLanguage(language) ? kFailureSlot[(size_t)language] : -1; }

int StrawDollStage::cardLanguage(int slot) {
    for (int language = 0; language < kLanguageCount; ++language)
        if (kOpeningSlot[(size_t)language] == slot || kFailureSlot[(size_t)language] == slot) return language;
    return -1;
}

std::string StrawDollStage::cardText(int slot) {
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
    int language = cardLanguage(slot);
    if (language < 0) return {};
    return kOpeningSlot[(size_t)language] == slot ? opening[(size_t)language] : failure[(size_t)language];
}

// ---------------- scene data ----------------

const gp::Surface<StrawDollStage> StrawDollStage::kSurface{
    gp::required("Back", &StrawDollStage::curseWordParent),
    gp::required("Game_mode_", &StrawDollStage::runPanel),
    gp::required("Kugi", &StrawDollStage::nailTemplate),
    gp::required("Eff", &StrawDollStage::hitEffectTemplate),
    gp::required("Mess", &StrawDollStage::curseWordTemplate),
    gp::required("timeText", &StrawDollStage::timeText),
    gp::required("timeTextBox", &StrawDollStage::timeBox),
    gp::required("KugiText", &StrawDollStage::nailCountText),
    gp::required("kugiTextBox", &StrawDollStage::nailCountBox),
    gp::required("kugiText_kugi", &StrawDollStage::nailCaptionText),
    gp::required("kugiText_time", &StrawDollStage::timeCaptionText),
    gp::required("still1", &StrawDollStage::successPicture1),
    gp::required("still2", &StrawDollStage::successPicture2),
    gp::required("Mepica1", &StrawDollStage::flashingEye1),
    gp::required("Mepica2", &StrawDollStage::flashingEye2),
    gp::required("WaraOB", &StrawDollStage::doll),
    gp::required("Tishibuki", &StrawDollStage::bloodSplashes),
    gp::required("Al_sub", &StrawDollStage::titleCards),
    gp::required("feel", &StrawDollStage::stageSound),
    gp::required("KugiSE", &StrawDollStage::nailSounds),
    gp::optional("canvas", &StrawDollStage::canvas),
    gp::field("time", &StrawDollStage::timeLeft),
    gp::field("kugi", &StrawDollStage::nailCount),
    gp::method("WaraTap", &StrawDollStage::tapDoll),
};

void StrawDollStage::after(float seconds, void (StrawDollStage::*step)()) {
    gp::callLater(this, seconds, [step, attempt = attempt_](StrawDollStage& stage) {
        if (stage.attempt_ == attempt) (stage.*step)();
    });
}

void StrawDollStage::handBack() {
    if (runController) runController->resumeAfterStrawDoll();
}

void StrawDollStage::pullNails() {
    for (gp::GameObject* nail : nails) gp::E().Destroy(nail);
    nails.clear();
}

void StrawDollStage::playOnRun(const gp::AudioClip& c) {
    if (runController && runController->audioSource) runController->audioSource->PlayOneShot(c);
}

void StrawDollStage::popTo(gp::GameObject* o, float s, float seconds) {
    if (o) gp::E().tweens->scale(o, gp::Vec3{s, s, o->t.scale.z}, seconds);
}

// ---------------- the first show ----------------

void StrawDollStage::Start() {
    runController = runPanel->get<RunController>();
    dollRect = doll;
    dollImage = doll->get<gp::Image>();
    GameManager* gm = GameManager::instance();
    writeTexts(gm ? gm->language : 0);
    startAttempt();
}

void StrawDollStage::writeTexts(int language) {
    SharedTexts* texts = SharedTexts::instance();
    if (validLanguage(language)) {
        gp::FontRef font = texts ? texts->font(language) : gp::FontRef{"jp_font"};
        nailCaptionText->SetText(nailCaption(language));
        nailCaptionText->font = font;
        timeCaptionText->SetText(timeCaption(language));
        timeCaptionText->font = font;
    }
    // Each title card is in its own language, whatever the current one.
    for (int slot = 0; slot < (int)titleCards.size(); ++slot) {
        gp::GameObject* card = titleCards[(size_t)slot];
        gp::GameObject* t = card ? card->find("Text") : nullptr;
        gp::Label* l = t ? t->get<gp::Label>() : nullptr;
        int lang = cardLanguage(slot);
        if (!l || lang < 0) continue;
        l->SetText(cardText(slot));
        if (texts) l->font = texts->font(lang);
    }
}

// ---------------- an attempt's opening ----------------

void StrawDollStage::startAttempt() {
    ++attempt_;
    timeLeft = kCurseTime;
    cursing = false;
    // The last attempt's nails, if its closing never came to pull them.
    pullNails();
    // The box flips in before play starts: let it show this attempt's time, not the last "END".
    timeText->SetText(wholeSeconds(timeLeft));
    playOnRun(stageSound);
    if (gp::GameObject* jar = runController ? runController->jarRect : nullptr) {
        gp::E().tweens->move(jar, {-800, 0, 0}, 1.5f);
        gp::E().tweens->rotate(jar, {0, 100, 0}, 1.5f);
    }
    after(0.5f, &StrawDollStage::flashEyes);
    after(2.3f, &StrawDollStage::splashBlood1);
    after(2.6f, &StrawDollStage::splashBlood2);
    after(2.9f, &StrawDollStage::splashBlood3);
    after(3.2f, &StrawDollStage::showOpeningCard);
    after(4.5f, &StrawDollStage::shrinkSplashesAndOpeningCards);
    after(4.5f, &StrawDollStage::showCounters);
    after(4.8f, &StrawDollStage::hideSplashesAndOpeningCards);
    after(4.8f, &StrawDollStage::beginCursing);
}

void StrawDollStage::flashEyes() {
    if (runController) {
        runController->hideJarForStrawDoll();
        playOnRun(runController->allClearSound2);
    }
    show(flashingEye1, true);
    show(flashingEye2, true);
    eye1 = flashingEye1;
    eye2 = flashingEye2;
    for (gp::GameObject* eye : {eye1, eye2}) {
        if (!eye) continue;
        auto& tw = *gp::E().tweens;
        float z = eye->t.scale.z;
        auto seq = tw.sequence();
        seq->append(tw.scale(eye, gp::Vec3{1, 1, z}, 0.5f));
        seq->append(tw.scale(eye, gp::Vec3{0, 0, z}, 0.5f));
    }
}

static void splash(StrawDollStage& stage, int i) {
    if (GameManager* gm = GameManager::instance()) gm->playClackSound();
    gp::GameObject* o = stage.bloodSplashes[(size_t)i];
    show(o, true);
    if (o) gp::E().tweens->scale(o, gp::Vec3{1, 1, o->t.scale.z}, 0.2f);
}

void StrawDollStage::splashBlood1() { splash(*this, 0); }
void StrawDollStage::splashBlood2() { splash(*this, 1); }
void StrawDollStage::splashBlood3() { splash(*this, 2); }

void StrawDollStage::showOpeningCard() {
    if (GameManager* gm = GameManager::instance()) {
        gm->playClackSound();
        int slot = openingCard(gm->language);
        if (slot >= 0) {
            gp::GameObject* card = titleCards[(size_t)slot];
            show(card, true);
            popTo(card, 1, 0.2f);
        }
    }
}

void StrawDollStage::shrinkSplashesAndOpeningCards() {
    if (GameManager* gm = GameManager::instance()) gm->playBoomSound();
    for (gp::GameObject* o : bloodSplashes) popTo(o, 0, 0.3f);
    for (int slot : {0, 1, 2, 3, 8}) popTo(titleCards[(size_t)slot], 0, 0.3f);
}

void StrawDollStage::showCounters() {
    auto& tw = *gp::E().tweens;
    for (gp::GameObject* box : {timeBox, nailCountBox}) {
        if (!box) continue;
        show(box, true);
        tw.scale(box, gp::Vec3{1, 1, box->t.scale.z}, 0.5f);
        tw.rotate(box, {0, 0, 0}, 0.5f);
    }
}

void StrawDollStage::hideSplashesAndOpeningCards() {
    for (gp::GameObject* o : bloodSplashes) show(o, false);
    for (int slot : {0, 1, 2, 3, 8}) show(titleCards[(size_t)slot], false);
}

void StrawDollStage::beginCursing() {
    if (dollRect) {
        gp::E().tweens->scale(dollRect, gp::Vec3{1, 1, dollRect->t.scale.z}, 0.5f);
        gp::E().tweens->rotate(dollRect, {0, 0, 360}, 0.5f);
    }
    if (runController) runController->playStrawDollMusic();
    cursing = true;
}

// ---------------- play ----------------

void StrawDollStage::Update() {
    if (!cursing) return;
    timeLeft -= gp::E().clock.dt;
    if (!(timeLeft < 0)) {
        timeText->SetText(wholeSeconds(timeLeft));
        return;
    }
    timeText->SetText("END");
    failAttempt();
    cursing = false;
}

void StrawDollStage::tapDoll() {
    if (!cursing) return;
    auto& e = gp::E();
    if (runController) runController->addScore(10);
    // The third nail sound is not drawn.
    int r = e.random.range(0, 2);
    if (r < (int)nailSounds.size()) playOnRun(nailSounds[(size_t)r]);

    gp::Vec2 p = e.input ? e.input->position() : gp::Vec2{};
    if (canvas) p = canvas->worldMatrix().inverse().apply(p);

    if (nailTemplate && dollRect) {
        gp::GameObject* nail = e.Instantiate(nailTemplate, dollRect);
        nail->t.pos = {p.x, p.y, nailTemplate->t.pos.z};
        nail->t.rot = nailTemplate->t.rot;
        nail->t.scale = nailTemplate->t.scale;
        nails.push_back(nail);
    }
    if (hitEffectTemplate) {
        gp::GameObject* hit = e.Instantiate(hitEffectTemplate, gameObject);
        hit->t.pos = {p.x, p.y, hitEffectTemplate->t.pos.z};
        hit->t.rot = hitEffectTemplate->t.rot;
        hit->t.scale = hitEffectTemplate->t.scale;
        e.Destroy(hit, 0.5f);
    }
    throwCurseWord();
    throwCurseWord();

    if (dollImage) dollImage->color = gp::Color::rgba8(200, 80, 80, 200);
    after(0.1f, &StrawDollStage::restoreDollColour);

    redFade = (uint8_t)(redFade - 1);
    nailCount += 1;
    nailCountText->SetText(std::to_string(nailCount));
    if (nailCount == kNailsToClear) clearStage();
}

void StrawDollStage::throwCurseWord() {
    auto& e = gp::E();
    gp::GameObject* word = e.Instantiate(curseWordTemplate, curseWordParent);
    float x = e.random.range(-288.f, 288.f);
    word->t.pos = {x, 600, 0};
    e.Destroy(word, 4.f);
}

void StrawDollStage::restoreDollColour() {
    if (dollImage) dollImage->color = gp::Color{1, redFade / 255.f, redFade / 255.f, 1};
}

// ---------------- the failure ending ----------------

void StrawDollStage::failAttempt() {
    if (runController) runController->showJarAfterStrawDoll();
    after(0.3f, &StrawDollStage::splashBlood1);
    after(0.6f, &StrawDollStage::splashBlood2);
    after(0.9f, &StrawDollStage::splashBlood3);
    after(1.2f, &StrawDollStage::showFailureCard);
    after(2.0f, &StrawDollStage::shrinkSplashesAndOpeningCards);
    after(2.0f, &StrawDollStage::shrinkFailureCards);
    after(2.0f, &StrawDollStage::hideFailureCardsAndDoll);
    after(2.3f, &StrawDollStage::hideSplashesAndOpeningCards);
    after(2.5f, &StrawDollStage::foldCounters);
    after(3.0f, &StrawDollStage::handBack);
    after(3.1f, &StrawDollStage::closeStage);
}

void StrawDollStage::showFailureCard() {
    if (GameManager* gm = GameManager::instance()) {
        gm->playClackSound();
        int slot = failureCard(gm->language);
        if (slot >= 0) {
            gp::GameObject* card = titleCards[(size_t)slot];
            show(card, true);
            popTo(card, 1, 0.2f);
        }
    }
}

void StrawDollStage::shrinkFailureCards() {
    for (int slot : {4, 5, 6, 7, 9}) popTo(titleCards[(size_t)slot], 0, 0.3f);
}

void StrawDollStage::hideFailureCardsAndDoll() {
    for (int slot : {4, 5, 6, 7, 9}) show(titleCards[(size_t)slot], false);
    if (dollRect) {
        gp::E().tweens->scale(dollRect, gp::Vec3{0, 0, dollRect->t.scale.z}, 0.5f);
        gp::E().tweens->rotate(dollRect, {0, 0, 0}, 0.5f);
    }
}

// ---------------- the success ending ----------------

void StrawDollStage::clearStage() {
    timeText->SetText("END");
    cursing = false;
    nailCount = 0;
    GameManager* gm = GameManager::instance();
    if (gm) gm->strawDollCleared = true;
    if (runController) runController->showJarAfterStrawDoll();
    if (gm) gm->playStrawDollClearedSound();
    show(successPicture1, true);
    hideFailureCardsAndDoll();
    after(2.0f, &StrawDollStage::showSecondSuccessPicture);
    after(3.0f, &StrawDollStage::shrinkFirstSuccessPicture);
    after(3.5f, &StrawDollStage::hideSuccessPictures);
    after(3.5f, &StrawDollStage::foldCounters);
    after(3.5f, &StrawDollStage::closeStage);
    after(3.7f, &StrawDollStage::handBack);
}

void StrawDollStage::showSecondSuccessPicture() {
    if (GameManager* gm = GameManager::instance()) gm->playStrawDollEndingSound();
    show(successPicture2, true);
    if (runController) runController->clearPoisonFog();
}

void StrawDollStage::shrinkFirstSuccessPicture() { popTo(successPicture1, 0, 0.5f); }

void StrawDollStage::hideSuccessPictures() {
    show(successPicture1, false);
    show(successPicture2, false);
}

// ---------------- closing, both endings ----------------

void StrawDollStage::foldCounters() {
    show(timeBox, true);
    auto& tw = *gp::E().tweens;
    for (gp::GameObject* box : {timeBox, nailCountBox}) {
        if (!box) continue;
        tw.scale(box, gp::Vec3{0, 0, box->t.scale.z}, 0.5f);
        tw.rotate(box, {180, 0, 0}, 0.5f);
    }
}

void StrawDollStage::closeStage() {
    playOnRun(stageSound);
    if (gp::GameObject* jar = runController ? runController->jarRect : nullptr) {
        auto& tw = *gp::E().tweens;
        tw.move(jar, {0, -76, 0}, 0.5f);
        tw.scale(jar, gp::Vec3{1, 1.1f, jar->t.scale.z}, 0.5f);
        tw.rotate(jar, {0, 0, 0}, 0.5f);
    }
    show(timeBox, false);
    show(nailCountBox, false);
    pullNails();
    show(gameObject, false);
}

}  // namespace grimpaw
