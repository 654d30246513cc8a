// Grimpaw: the playing piece, a cat ghost of one of five kinds with its level on the belly. It
// keeps the touching Grimpaws of its own kind; a tap absorbs them in a chain (in waves, while new
// neighbours keep touching), hands score and play time to the run controller, and a Grimpaw that
// reaches level 10 clears itself into the bonus bar. Touching the line ends the run.
#pragma once
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/surface.h"
#include "platform/ui.h"
#include "run/neighbours.h"
#include "run/removals.h"

namespace grimpaw {

class Game_mode;

class Grimpaw final : public gp::ComponentT<Grimpaw> {
public:
    static constexpr const char* kTypeName = "Grimpaw";

    gp::GameObject* Game_mode_ = nullptr;  // root of its hierarchy (carries the run controller)
    std::vector<gp::SpriteRef> obake;      // kind pictures
    gp::GameObject* mouse = nullptr;
    gp::GameObject* mask = nullptr;
    int level = 0;
    gp::GameObject* level_text = nullptr;
    // The colour-blind cue: a picture behind the level number with a shape of the kind's own
    // (`cues`, one per kind), shown while the player's setting asks for it.
    gp::GameObject* cue = nullptr;
    std::vector<gp::SpriteRef> cues;
    int level_plse = 0;
    int Ckind = 0;
    int syurui = 0;
    NeighbourList Cat_List;  // touching Grimpaws of the same kind, asked of the world when read
    gp::Contact collision;
    int mode = 0;
    int mode_kind = 0;
    float mode_time_add = 0;
    int mode_add_score = 0;
    int conbo = 0;
    int Add_Score = 0;
    float Add_time = 0;
    bool disable = false;
    bool max_kodoku = true;
    bool turn_end = false;
    Game_mode* CashGameMode = nullptr;

    static const gp::Surface<Grimpaw> kSurface;
    void Awake() override;  // on creation
    void OnEnable() override;
    void OnDisable() override;
    void OnContactBegin(const gp::Contact& c) override;  // the line

    void SetKind(int kind);
    void TouchObake();
    void Obake_Enter();
    void Obake_Out();
    gp::Routine Loop();
    void Pos();
    void Pos_Add();
    gp::Routine DestroyObj(gp::GameObject* obj);
    void Cat_Clear();
    gp::Routine Cat_Clear_();

    // The picture whose sprite shows the kind (on the object or its picture child).
    gp::Image* image() const;
    void showLevel();
    void showCue();

    // A special cat has begun removing this Grimpaw: it takes no more taps (a chain started now
    // would be cut short by the removal and pay nothing for what it absorbed).
    void removalBegun() { removing_ = true; }
    // Whether a chain of this Grimpaw is running or, cut short by hiding, still to pay.
    bool chainOwed() const { return inChain_ || chainCut_; }
    // The hand-over to the results: ends the chain that is running (or cut short) and returns the
    // score it has earned so far, as its end would have sent it to Score_UP; 0 without a chain.
    // The chain then pays nothing more.
    int SettleChain();

private:
    PendingRemovals absorbing_;  // neighbours absorbed whose removal step has not come yet
    bool inChain_ = false;       // a chain of this Grimpaw is running (it takes no tap meanwhile)
    bool chainCut_ = false;      // a chain was cut short by hiding: it pays out when shown again
    bool clearing_ = false;      // in its level-10 clear
    bool removing_ = false;      // a special cat is removing it
    int chainScore() const;      // what the chain has earned so far, before the mode's factor
};

}  // namespace grimpaw
