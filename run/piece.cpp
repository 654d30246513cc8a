#include "run/piece.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/settings.h"
#include "run/alerts.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "state/game_manager.h"

namespace grimpaw {

const gp::Surface<Grimpaw> Grimpaw::kSurface{
    gp::required("obake", &Grimpaw::obake),
    gp::optional("mouse", &Grimpaw::mouse),
    gp::optional("mask", &Grimpaw::mask),
    gp::field("level", &Grimpaw::level),
    gp::required("level_text", &Grimpaw::level_text),
    gp::optional("cue", &Grimpaw::cue),
    gp::optional("cues", &Grimpaw::cues),
    gp::field("max_kodoku", &Grimpaw::max_kodoku),
    // Set on creation, remapped in copies.
    gp::optional("Game_mode_", &Grimpaw::Game_mode_),
    gp::method("TouchObake", &Grimpaw::TouchObake),
    gp::method("Obake_Enter", &Grimpaw::Obake_Enter),
    gp::method("Obake_Out", &Grimpaw::Obake_Out),
    gp::method("SetKind", &Grimpaw::SetKind),
    gp::method("Loop", &Grimpaw::Loop),
    gp::method("Cat_Clear", &Grimpaw::Cat_Clear),
    gp::method("Cat_Clear_", &Grimpaw::Cat_Clear_),
};

gp::Image* Grimpaw::image() const {
    if (auto* i = gameObject->get<gp::Image>()) return i;
    for (auto& c : gameObject->children())
        if (auto* i = c->get<gp::Image>()) return i;
    return nullptr;
}

void Grimpaw::showLevel() {
    if (auto* l = level_text ? level_text->get<gp::Label>() : nullptr) l->SetText(std::to_string(level));
}

void Grimpaw::showCue() {
    if (!cue) return;
    if (Ckind >= 0 && Ckind < (int)cues.size())
        if (auto* img = cue->get<gp::Image>()) img->sprite = cues[(size_t)Ckind];
    const gp::Settings* st = gp::E().settings.get();
    cue->SetActive(st && st->colourCue);
}

void Grimpaw::Awake() {
    if (GameManager* gm = GameManager::Instance()) mode = gm->mode;
    Game_mode_ = gameObject->root();
    CashGameMode = Game_mode_->get<Game_mode>();
    Cat_List.attach(gameObject);
}

void Grimpaw::SetKind(int kind) {
    if (kind >= 0 && kind < (int)obake.size())
        if (auto* img = image()) img->sprite = obake[(size_t)kind];
    Ckind = kind;
    showCue();
    GameManager* gm = GameManager::Instance();
    if (gm) mode = gm->mode;
    switch (mode) {
        case 0: level = 2; break;
        case 1: level = 3; break;
        case 2: level = 2; break;
        case 3: level = gp::E().random.range(2, 4); break;
        default: break;
    }
    if (gm && gm->Score > 30000) level = 2;
    if (gm && gm->Score > 50000) level = 1;
    showLevel();
    gameObject->setTag("Obake_" + std::to_string(kind));
}

// ---- neighbours and the line ----

// Cat_List is asked of the world when read (run/neighbours.h); the only contact this piece hears
// of is the line's, whose trigger meets its solid circle.
void Grimpaw::OnContactBegin(const gp::Contact& c) {
    if (disable) return;
    if (c.tag() == "Aut" && CashGameMode) CashGameMode->Over(max_kodoku ? 1 : 2);
}

void Grimpaw::OnEnable() {
    // Shown again after its jar was hidden: every contact ended meanwhile; neighbours are listed
    // again from the next physics step on.
    Cat_List.clear();
    if (chainCut_) {
        chainCut_ = false;
        StartCoroutine(Loop());  // finds no neighbour and pays out what the cut chain earned
    }
}

void Grimpaw::OnDisable() {
    // Hiding stops this Grimpaw's routines. Finish what they had begun rather than leave
    // half-absorbed neighbours (level 0, "Mini" played) or itself half-cleared in the jar. A
    // neighbour with a chain of its own (one being absorbed can still be tapped, and this one
    // then absorbs it back) is not left half-done: it stays, at the level it was left with, and
    // its chain goes on and pays.
    absorbing_.finishAll([](gp::GameObject* o) {
        auto* g = o->get<Grimpaw>();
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

void Grimpaw::TouchObake() {
    if (disable) return;
    // One payout per chain: while its chain runs, while it clears itself and while a special cat
    // removes it, a Grimpaw takes no tap; once the run has ended none does. One that a neighbour
    // is absorbing still takes its tap: its chain absorbs that neighbour in turn (which keeps
    // its own chain, at level 0), and it is removed as the neighbour's chain goes on.
    if (inChain_ || clearing_ || removing_) return;
    if (CashGameMode && CashGameMode->runEnded()) return;
    Add_time = 0;
    conbo = 0;
    Add_Score = 0;
    level_plse = 0;
    if (!Cat_List.empty()) {
        StartCoroutine(Loop());
    } else if (Game2* g = Game2::Instance()) {
        g->Miss(gameObject);
    }
}

void Grimpaw::Obake_Enter() {
    if (mouse) mouse->SetActive(true);
    if (mask) mask->SetActive(true);
}

void Grimpaw::Obake_Out() {
    if (mouse) mouse->SetActive(false);
    if (mask) mask->SetActive(false);
}

gp::Routine Grimpaw::Loop() {
    inChain_ = true;
    for (;;) {
        Pos();
        if (Cat_List.empty() || turn_end) break;
        co_await gp::Wait(0.45f);
        if (!inChain_) co_return;  // settled by the hand-over meanwhile: it has been paid
    }
    inChain_ = false;
    Pos_Add();
    turn_end = false;
}

void Grimpaw::Pos() {
    disable = true;
    if (!Cat_List.empty()) {
        if (GameManager* gm = GameManager::Instance()) gm->Se();
        std::vector<gp::GameObject*> list = Cat_List;
        for (gp::GameObject* obj : list) StartCoroutine(DestroyObj(obj));
    } else {
        turn_end = true;
    }
    disable = false;
}

gp::Routine Grimpaw::DestroyObj(gp::GameObject* obj) {
    if (Cat_List.empty() || !obj) co_return;
    uint64_t s = obj->serial();
    fireTrigger(obj, "Mini");
    if (auto* g = obj->get<Grimpaw>()) {
        int L = g->level;
        level_plse = L;
        level += L;
        g->level = 0;
    }
    showLevel();
    float sc = std::min(1.05f + 0.05f * (float)level, 2.5f);
    gameObject->t.scale = {sc, sc, 1};
    ++conbo;
    ++Add_Score;
    Add_time += 0.3f;
    absorbing_.add(obj);
    co_await gp::Wait(0.2f);
    absorbing_.done(s);
    if (Cat_List.empty()) co_return;  // it stays, at level 0, showing its old number
    // Hidden now (which takes it off Cat_List), destroyed at the end of the frame.
    PendingRemovals::removeNow(s);
}

void Grimpaw::Pos_Add() {
    if (!CashGameMode) return;
    if (Add_time >= 0.1f) CashGameMode->Addtime(Add_time);
    if (conbo >= 2)
        if (Game2* g = Game2::Instance()) g->Se_com(conbo, gameObject);
    int score = chainScore();
    Add_Score = score;
    CashGameMode->Score_UP(score);
    disable = true;
    if (level >= 10 && max_kodoku) Cat_Clear();
    disable = false;
}

int Grimpaw::chainScore() const { return Add_Score + (CashGameMode ? CashGameMode->mode_conbo_bonasu : 0) * conbo; }

int Grimpaw::SettleChain() {
    if (!chainOwed()) return 0;
    inChain_ = false;
    chainCut_ = false;
    Add_Score = chainScore();
    return Add_Score;
}

// ---- the level-10 clear ----

void Grimpaw::Cat_Clear() {
    if (CashGameMode) CashGameMode->Addtime(1.5f);
    StartCoroutine(Cat_Clear_());
}

gp::Routine Grimpaw::Cat_Clear_() {
    max_kodoku = false;
    clearing_ = true;
    if (CashGameMode) CashGameMode->MaxDokumusi(level, gameObject);
    fireTrigger(gameObject, "Mini");
    co_await gp::Wait(2.f);
    clearing_ = false;
    // Hidden now, destroyed at the end of the frame (its own routines end with the hiding).
    PendingRemovals::removeNow(gameObject->serial());
}

}  // namespace grimpaw
