#include "run/piece.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/storage/settings.h"
#include "run/alerts.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "state/game_manager.h"

namespace grimpaw {

const gp::Surface<GhostCat> GhostCat::kSurface{
    gp::required("obake", &GhostCat::kindPictures),
    gp::optional("mouse", &GhostCat::mouth),
    gp::optional("mask", &GhostCat::mask),
    gp::field("level", &GhostCat::level),
    gp::required("level_text", &GhostCat::levelText),
    gp::optional("cue", &GhostCat::cue),
    gp::optional("cues", &GhostCat::cues),
    gp::field("max_kodoku", &GhostCat::canFullLevelClear),
    // Set on creation, remapped in copies.
    gp::optional("Game_mode_", &GhostCat::runPanel),
    gp::method("TouchObake", &GhostCat::tap),
    gp::method("Obake_Enter", &GhostCat::pointerEnter),
    gp::method("Obake_Out", &GhostCat::pointerLeave),
};

gp::Image* GhostCat::image() const {
    if (auto* i = gameObject->get<gp::Image>()) return i;
    for (auto& c : gameObject->children())
        if (auto* i = c->get<gp::Image>()) return i;
    return nullptr;
}

void GhostCat::showLevel() {
    if (auto* l = levelText ? levelText->get<gp::Label>() : nullptr) l->SetText(std::to_string(level));
}

void GhostCat::showCue() {
    if (!cue) return;
    if (pieceKind >= 0 && pieceKind < (int)cues.size())
        if (auto* img = cue->get<gp::Image>()) img->sprite = cues[(size_t)pieceKind];
    const gp::Settings* st = gp::E().settings.get();
    cue->SetActive(st && st->colourCue);
}

void GhostCat::Awake() {
    if (GameManager* gm = GameManager::instance()) mode = gm->mode;
    runPanel = gameObject->root();
    runController = runPanel->get<RunController>();
    neighbours.attach(gameObject);
}

void GhostCat::setKind(int kind) {
    if (kind >= 0 && kind < (int)kindPictures.size())
        if (auto* img = image()) img->sprite = kindPictures[(size_t)kind];
    pieceKind = kind;
    showCue();
    GameManager* gm = GameManager::instance();
    if (gm) mode = gm->mode;
    switch (mode) {
        case 0: level = 2; break;
        case 1: level = 3; break;
        case 2: level = 2; break;
        case 3: level = gp::E().random.range(2, 4); break;
        default: break;
    }
    if (gm && gm->score > 30000) level = 2;
    if (gm && gm->score > 50000) level = 1;
    showLevel();
    gameObject->setTag("Obake_" + std::to_string(kind));
}

// ---- neighbours and the line ----

// neighbours is asked of the world when read (run/neighbours.h); the only contact this piece hears
// of is the line's, whose trigger meets its solid circle.
void GhostCat::OnContactBegin(const gp::Contact& c) {
    if (ignoreContacts_) return;
    if (c.tag() == "Aut" && runController) runController->lineTouched(canFullLevelClear ? 1 : 2);
}

void GhostCat::OnEnable() {
    // Shown again after its jar was hidden: every contact ended meanwhile; neighbours are listed
    // again from the next physics step on.
    neighbours.clear();
    if (chainCut_) {
        chainCut_ = false;
        StartCoroutine(runChain());  // finds no neighbour and pays out what the cut chain earned
    }
}

void GhostCat::OnDisable() {
    // Hiding stops this Grimpaw's routines. Finish what they had begun rather than leave
    // half-absorbed neighbours (level 0, "Mini" played) or itself half-cleared in the jar. A
    // neighbour with a chain of its own (one being absorbed can still be tapped, and this one
    // then absorbs it back) is not left half-done: it stays, at the level it was left with, and
    // its chain goes on and pays.
    absorbing_.finishAll([](gp::GameObject* o) {
        auto* g = o->get<GhostCat>();
        return g && g->chainOwed();
    });
    if (inChain_) {
        inChain_ = false;
        chainCut_ = true;
    }
    if (clearing_) {
        clearing_ = false;
        gp::E().Destroy(gameObject);
    }
}

// ---- the tap and the chain ----

void GhostCat::tap() {
    if (ignoreContacts_) return;
    // One payout_ per chain: while its chain runs, while it clears itself and while a special cat
    // removes it, a Grimpaw takes no tap; once the run has ended none does. One that a neighbour
    // is absorbing still takes its tap: its chain absorbs that neighbour in turn (which keeps
    // its own chain, at level 0), and it is removed as the neighbour's chain goes on.
    if (inChain_ || clearing_ || removing_) return;
    if (runController && runController->runEnded()) return;
    timeGain = 0;
    combo = 0;
    payout_ = 0;
    lastAbsorbedLevel_ = 0;
    if (!neighbours.empty()) {
        StartCoroutine(runChain());
    } else if (RunAlerts* g = RunAlerts::instance()) {
        g->showMiss(gameObject);
    }
}

void GhostCat::pointerEnter() {
    if (mouth) mouth->SetActive(true);
    if (mask) mask->SetActive(true);
}

void GhostCat::pointerLeave() {
    if (mouth) mouth->SetActive(false);
    if (mask) mask->SetActive(false);
}

gp::Routine GhostCat::runChain() {
    inChain_ = true;
    for (;;) {
        absorbWave();
        if (neighbours.empty() || chainDone_) break;
        co_await gp::Wait(0.45f);
        if (!inChain_) co_return;  // settled by the hand-over meanwhile: it has been paid
    }
    inChain_ = false;
    payChain();
    chainDone_ = false;
}

void GhostCat::absorbWave() {
    ignoreContacts_ = true;
    if (!neighbours.empty()) {
        if (GameManager* gm = GameManager::instance()) gm->playVanishSound();
        std::vector<gp::GameObject*> list = neighbours;
        for (gp::GameObject* obj : list) StartCoroutine(absorb(obj));
    } else {
        chainDone_ = true;
    }
    ignoreContacts_ = false;
}

gp::Routine GhostCat::absorb(gp::GameObject* obj) {
    if (neighbours.empty() || !obj) co_return;
    uint64_t s = obj->serial();
    fireTrigger(obj, "Mini");
    if (auto* g = obj->get<GhostCat>()) {
        int absorbedLevel = g->level;
        lastAbsorbedLevel_ = absorbedLevel;
        level += absorbedLevel;
        g->level = 0;
    }
    showLevel();
    float sc = std::min(1.05f + 0.05f * (float)level, 2.5f);
    gameObject->t.scale = {sc, sc, 1};
    ++combo;
    ++payout_;
    timeGain += 0.3f;
    absorbing_.add(obj);
    co_await gp::Wait(0.2f);
    absorbing_.done(s);
    if (neighbours.empty()) co_return;  // it stays, at level 0, showing its old number
    // Hidden now (which takes it off its neighbours), destroyed at the end of the frame.
    PendingRemovals::removeNow(s);
}

void GhostCat::payChain() {
    if (!runController) return;
    if (timeGain >= 0.1f) runController->addTime(timeGain);
    if (combo >= 2) {
        if (RunAlerts* g = RunAlerts::instance()) g->showCombo(combo, gameObject);
        if (gp::E().settings->vibration) gp::E().device->chainBuzz(combo);
    }
    int score = chainScore();
    payout_ = score;
    runController->addScore(score);
    ignoreContacts_ = true;
    if (level >= 10 && canFullLevelClear) startFullLevelClear();
    ignoreContacts_ = false;
}

int GhostCat::chainScore() const { return payout_ + (runController ? runController->comboBonus : 0) * combo; }

int GhostCat::settleChain() {
    if (!chainOwed()) return 0;
    inChain_ = false;
    chainCut_ = false;
    payout_ = chainScore();
    return payout_;
}

// ---- the level-10 clear ----

void GhostCat::startFullLevelClear() {
    if (runController) runController->addTime(1.5f);
    StartCoroutine(fullLevelClear());
}

gp::Routine GhostCat::fullLevelClear() {
    canFullLevelClear = false;
    clearing_ = true;
    if (runController) runController->fullLevelReached(level, gameObject);
    fireTrigger(gameObject, "Mini");
    co_await gp::Wait(2.f);
    clearing_ = false;
    // Hidden now, destroyed at the end of the frame (its own routines end with the hiding).
    PendingRemovals::removeNow(gameObject->serial());
}

}  // namespace grimpaw
