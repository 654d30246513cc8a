// Game1, the spawner: Grimpaws, chain-clear cats and all-clear cats, created from their templates
// in the jar's spawn area at random places.
#pragma once
#include "platform/object.h"
#include "platform/ui.h"
#include "state/singleton.h"

namespace grimpaw {

class Game_mode;

class Game1 : public gp::ComponentT<Game1, SingletonBehaviour<Game1>> {
public:
    static constexpr const char* kTypeName = "Game1";
    gp::GameObject* CatPlice = nullptr;
    gp::GameObject* obakeTemplate = nullptr;
    gp::GameObject* obakeTemplate_clear = nullptr;
    gp::GameObject* obakeTemplate_all = nullptr;
    int mode_kind = 0;
    gp::GameObject* parent = nullptr;
    Game_mode* CashGameMode = nullptr;

    void bind(gp::Binder& b) override;
    void Awake() override;  // the creation check, then on creation
    void CreateObake(int mode_kind);
    void ClearKodoku();
    void AllKodoku();
};

}  // namespace grimpaw
