// Game_mode_SCS: the share card on the share panel. When the panel is first shown after the scene
// loads it writes the mode name and the score card (score and play time). The fortune, the
// Grimpaws tumbling onto the card and the upload come with the share card's own work.
#pragma once
#include <string>

#include "platform/ui.h"

namespace grimpaw {

class Game_mode_SCS : public gp::ComponentT<Game_mode_SCS> {
public:
    static constexpr const char* kTypeName = "Game_mode_SCS";

    gp::GameObject* Cat_template = nullptr;  // the Grimpaw copied onto the card (optional for now)
    gp::GameObject* Cat_plice = nullptr;     // parent of the card's Grimpaws (optional for now)
    gp::Label* mode_TEXT = nullptr;
    gp::GameObject* score_TEXT = nullptr;    // carries a rich-text label
    std::string text;                        // the mode name written to mode_TEXT
    std::string omikuzi;
    gp::Label* Omikuzi = nullptr;            // optional for now

    void bind(gp::Binder& b) override;
    bool call(std::string_view m, const gp::Arg& a) override;
    void OnEnable() override;

    void Down();
    // Back to the results before the card closes by itself.
    void Close();

private:
    bool written_ = false;
    void write();
};

}  // namespace grimpaw
