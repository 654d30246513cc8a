// Game2, the alerts: the combo alert (with its count, Text_arart1), the miss mark, the full-level
// mark and the all-clear alert, with their sounds (and the miss penalty).
#pragma once
#include "platform/object.h"
#include "platform/surface.h"
#include "platform/ui.h"
#include "state/singleton.h"

namespace grimpaw {

// The count on the combo alert.
class Text_arart1 : public gp::ComponentT<Text_arart1> {
public:
    static constexpr const char* kTypeName = "Text_arart1";
    gp::Label* text = nullptr;
    static const gp::Surface<Text_arart1> kSurface;
    void Count(int num);
};

class Game2 final : public gp::ComponentT<Game2, SingletonBehaviour<Game2>> {
public:
    static constexpr const char* kTypeName = "Game2";
    gp::GameObject* arart_1Template = nullptr;  // combo alert
    gp::GameObject* arart_2Template = nullptr;  // miss mark
    gp::GameObject* arart_3Template = nullptr;  // full-level mark
    gp::GameObject* arart_5Template = nullptr;  // all-clear alert
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip miss, syakin;
    gp::GameObject* parent = nullptr;
    gp::GameObject* alerts = nullptr;  // the run panel's alert layer

    static const gp::Surface<Game2> kSurface;
    void Awake() override;
    void Se_com(int conbo, gp::GameObject* ob);
    void Miss(gp::GameObject* ob);
    void MaxKodoku(gp::GameObject* ob);
    void ZenkesiArart();

private:
    gp::GameObject* markAt(gp::GameObject* tmpl, gp::GameObject* ob);
};

}  // namespace grimpaw
