// Spawner, the spawner: Grimpaws, chain-clear cats and all-clear cats, created from their templates
// in the jar's spawn area at random places.
#pragma once
#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"
#include "state/singleton.h"

namespace grimpaw {

class RunController;

// Where new pieces appear, in the spawn area's units (spawnArea, its origin at the jar's centre):
// at a random x across the jar, at one of the heights below.
struct SpawnBox {
    float left, right;  // the x range, drawn uniformly
    float top;          // a new Grimpaw's height: above the pile, it falls in
    float bottom;       // near the jar's floor: the all-clear cat, and Grimpaws while the jar refills after an all-clear
    float clearCatTop;  // a chain-clear cat appears at a height drawn between bottom and this
};
inline constexpr SpawnBox kSpawnBox{-175, 175, 270, -300, 100};

class Spawner final : public gp::ComponentT<Spawner, SingletonBehaviour<Spawner>> {
public:
    static constexpr const char* kTypeName = "Game1";
    gp::GameObject* spawnArea = nullptr;
    gp::GameObject* pieceTemplate = nullptr;
    gp::GameObject* chainClearCatTemplate = nullptr;
    gp::GameObject* allClearCatTemplate = nullptr;
    gp::GameObject* parent = nullptr;
    RunController* runController = nullptr;

    static const gp::Surface<Spawner> kSurface;
    void Awake() override;  // the creation check, then on creation
    void dropPiece(int kinds);
    void dropChainClearCat();
    void dropAllClearCat();
};

}  // namespace grimpaw
