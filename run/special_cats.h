// The two special cats. A tap on a chain-clear cat (ChainClearCat) removes everything that touches
// it, whatever the kind; a tap on an all-clear cat (AllClearCat) removes everything in the jar,
// itself included. Both turn what they removed into score and play time, then vanish.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "run/removals.h"

namespace grimpaw {

class RunController;

class ChainClearCat : public gp::ComponentT<ChainClearCat> {
public:
    static constexpr const char* kTypeName = "ClearKodoku";
    gp::GameObject* runPanel = nullptr;
    float timeGain = 0;
    int score = 0;
    std::vector<gp::GameObject*> touching;  // one entry per contact-begin report
    RunController* runController = nullptr;

    static const gp::Surface<ChainClearCat> kSurface;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnContactBegin(const gp::Contact& c) override;
    void OnContactEnd(const gp::Contact& c) override;
    // Acts on the first tap only, and not once the run has ended or another cat is removing it.
    void tap();
    gp::Routine removeOne(gp::GameObject* obj);
    // Another special cat has begun removing this one: it takes no more taps.
    void removalBegun() { spent_ = true; }

private:
    PendingRemovals removing_;
    bool spent_ = false;  // tapped, or being removed: no tap acts any more
};

class AllClearCat : public gp::ComponentT<AllClearCat> {
public:
    static constexpr const char* kTypeName = "Grimpaw_all";
    gp::GameObject* runPanel = nullptr;
    gp::GameObject* spawnArea = nullptr;
    std::vector<gp::GameObject*> collected;  // collected at the tap; never emptied
    float timeGain = 0;
    int score = 0;
    RunController* runController = nullptr;

    static const gp::Surface<AllClearCat> kSurface;
    void Awake() override;
    void OnDisable() override;
    // Acts on the first tap only, and not once the run has ended or another cat is removing it.
    void tap();
    gp::Routine removeOne(gp::GameObject* obj, uint64_t serial);
    // Another special cat has begun removing this one: it takes no more taps.
    void removalBegun() { spent_ = true; }

private:
    bool spent_ = false;  // tapped, or being removed: no tap acts any more
    std::vector<uint64_t> collectedSerials_;  // the touching pieces, to skip any destroyed since
    PendingRemovals removing_;
};

}  // namespace grimpaw
