// The two special cats. A tap on a chain-clear cat (ClearKodoku) removes everything that touches
// it, whatever the kind; a tap on an all-clear cat (Grimpaw_all) removes everything in the jar,
// itself included. Both turn what they removed into score and play time, then vanish.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/surface.h"
#include "run/removals.h"

namespace grimpaw {

class Game_mode;

class ClearKodoku : public gp::ComponentT<ClearKodoku> {
public:
    static constexpr const char* kTypeName = "ClearKodoku";
    gp::GameObject* Game_mode_ = nullptr;
    float Add_time = 0;
    int score = 0;
    std::vector<gp::GameObject*> Cat_List;  // one entry per contact-begin report
    Game_mode* CashGameMode = nullptr;

    static const gp::Surface<ClearKodoku> kSurface;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnContactBegin(const gp::Contact& c) override;
    void OnContactEnd(const gp::Contact& c) override;
    // Acts on the first tap only, and not once the run has ended or another cat is removing it.
    void Tap_clear();
    gp::Routine DestroyObj(gp::GameObject* obj);
    // Another special cat has begun removing this one: it takes no more taps.
    void removalBegun() { spent_ = true; }

private:
    PendingRemovals removing_;
    bool spent_ = false;  // tapped, or being removed: no tap acts any more
};

class Grimpaw_all : public gp::ComponentT<Grimpaw_all> {
public:
    static constexpr const char* kTypeName = "Grimpaw_all";
    gp::GameObject* Game_mode_ = nullptr;
    gp::GameObject* CatPlice = nullptr;
    std::vector<gp::GameObject*> Cat_List;  // collected at the tap; never emptied
    float Add_time = 0;
    int score = 0;
    Game_mode* CashGameMode = nullptr;

    static const gp::Surface<Grimpaw_all> kSurface;
    void Awake() override;
    void OnDisable() override;
    // Acts on the first tap only, and not once the run has ended or another cat is removing it.
    void Tap_clear();
    gp::Routine DestroyObj(gp::GameObject* obj, uint64_t serial);
    // Another special cat has begun removing this one: it takes no more taps.
    void removalBegun() { spent_ = true; }

private:
    bool spent_ = false;  // tapped, or being removed: no tap acts any more
    std::vector<uint64_t> listSerials_;  // Cat_List's objects, to skip any destroyed since
    PendingRemovals removing_;
};

}  // namespace grimpaw
