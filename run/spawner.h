// Game1, the spawner: Grimpaws, chain-clear cats and all-clear cats, created from their templates
// in the jar's spawn area at random places.
#pragma once
#include "platform/object.h"
#include "platform/surface.h"
#include "platform/ui.h"
#include "state/singleton.h"

namespace grimpaw {

class Game_mode;

// Where new pieces appear, in the spawn area's units (CatPlice, its origin at the jar's centre):
// at a random x across the jar, at one of the heights below.
struct SpawnBox {
    float left, right;  // the x range, drawn uniformly
    float top;          // a new Grimpaw's height: above the pile, it falls in
    float bottom;       // near the jar's floor: the all-clear cat, and Grimpaws while the jar refills after an all-clear
    float clearCatTop;  // a chain-clear cat appears at a height drawn between bottom and this
};
inline constexpr SpawnBox kSpawnBox{-175, 175, 270, -300, 100};

class Game1 final : public gp::ComponentT<Game1, SingletonBehaviour<Game1>> {
public:
    static constexpr const char* kTypeName = "Game1";
    gp::GameObject* CatPlice = nullptr;
    gp::GameObject* obakeTemplate = nullptr;
    gp::GameObject* obakeTemplate_clear = nullptr;
    gp::GameObject* obakeTemplate_all = nullptr;
    int mode_kind = 0;
    gp::GameObject* parent = nullptr;
    Game_mode* CashGameMode = nullptr;

    static const gp::Surface<Game1> kSurface;
    void Awake() override;  // the creation check, then on creation
    void CreateObake(int mode_kind);
    void ClearKodoku();
    void AllKodoku();
};

}  // namespace grimpaw
