// RunAlerts, the alerts: the combo alert (with its count, ComboCount), the miss mark, the full-level
// mark and the all-clear alert, with their sounds (and the miss penalty).
#pragma once
#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"
#include "state/singleton.h"

namespace grimpaw {

// The count on the combo alert.
class ComboCount : public gp::ComponentT<ComboCount> {
public:
    static constexpr const char* kTypeName = "Text_arart1";
    gp::Label* text = nullptr;
    static const gp::Surface<ComboCount> kSurface;
    void showCount(int num);
};

class RunAlerts final : public gp::ComponentT<RunAlerts, SingletonBehaviour<RunAlerts>> {
public:
    static constexpr const char* kTypeName = "Game2";
    gp::GameObject* comboAlertTemplate = nullptr;  // combo alert
    gp::GameObject* missMarkTemplate = nullptr;  // miss mark
    gp::GameObject* fullLevelMarkTemplate = nullptr;  // full-level mark
    gp::GameObject* allClearAlertTemplate = nullptr;  // all-clear alert
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip miss, comboSound;
    gp::GameObject* parent = nullptr;
    gp::GameObject* alertLayer = nullptr;  // the run panel's alert layer

    static const gp::Surface<RunAlerts> kSurface;
    void Awake() override;
    void showCombo(int combo, gp::GameObject* piece);
    void showMiss(gp::GameObject* piece);
    void showFullLevel(gp::GameObject* piece);
    void showAllClear();

private:
    gp::GameObject* markAt(gp::GameObject* tmpl, gp::GameObject* piece);
};

}  // namespace grimpaw
