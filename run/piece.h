// Grimpaw: the playing piece, a cat ghost of one of five kinds with its level on the belly. It
// keeps the touching Grimpaws of its own kind; a tap absorbs them in a chain (in waves, while new
// neighbours keep touching), hands score and play time to the run controller, and a Grimpaw that
// reaches level 10 clears itself into the bonus bar. Touching the line ends the run.
#pragma once
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"
#include "run/neighbours.h"
#include "run/removals.h"

namespace grimpaw {

class RunController;

class GhostCat final : public gp::ComponentT<GhostCat> {
public:
    static constexpr const char* kTypeName = "Grimpaw";

    gp::GameObject* runPanel = nullptr;  // root of its hierarchy (carries the run controller)
    std::vector<gp::SpriteRef> kindPictures;      // kind pictures
    gp::GameObject* mouth = nullptr;
    gp::GameObject* mask = nullptr;
    int level = 0;
    gp::GameObject* levelText = nullptr;
    // The colour-blind cue: a picture behind the level number with a shape of the kind's own
    // (`cues`, one per kind), shown while the player's setting asks for it.
    gp::GameObject* cue = nullptr;
    std::vector<gp::SpriteRef> cues;
    int pieceKind = 0;
    NeighbourList neighbours;  // touching Grimpaws of the same kind, asked of the world when read
    int mode = 0;
    int combo = 0;
    float timeGain = 0;
    bool canFullLevelClear = true;
    RunController* runController = nullptr;

    static const gp::Surface<GhostCat> kSurface;
    void Awake() override;  // on creation
    void OnEnable() override;
    void OnDisable() override;
    void OnContactBegin(const gp::Contact& c) override;  // the line

    void setKind(int kind);
    void tap();
    void pointerEnter();
    void pointerLeave();
    gp::Routine runChain();
    void absorbWave();
    void payChain();
    gp::Routine absorb(gp::GameObject* obj);
    void startFullLevelClear();
    gp::Routine fullLevelClear();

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
    // score it has earned so far, as its end would have sent it to addScore; 0 without a chain.
    // The chain then pays nothing more.
    int settleChain();

private:
    int lastAbsorbedLevel_ = 0;
    int payout_ = 0;
    bool ignoreContacts_ = false;
    bool chainDone_ = false;
    PendingRemovals absorbing_;  // neighbours absorbed whose removal step has not come yet
    bool inChain_ = false;       // a chain of this Grimpaw is running (it takes no tap meanwhile)
    bool chainCut_ = false;      // a chain was cut short by hiding: it pays out when shown again
    bool clearing_ = false;      // in its level-10 clear
    bool removing_ = false;      // a special cat is removing it
    int chainScore() const;      // what the chain has earned so far, before the mode's factor
};

}  // namespace grimpaw
