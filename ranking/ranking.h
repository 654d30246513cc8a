// Ranking: the ranking view's buttons. Button 0 goes back (closes the view); buttons 1 to 4
// choose a mode's online list and 5 the player's own records, each titled with its category.
// The lists themselves come with the online score board's client.
#pragma once
#include <string>

#include "platform/object.h"

namespace grimpaw {

class Ranking : public gp::ComponentT<Ranking> {
public:
    static constexpr const char* kTypeName = "Ranking";

    gp::GameObject* Botns = nullptr;      // the mode buttons
    gp::GameObject* Box = nullptr;        // the list content (optional until the lists exist)
    gp::GameObject* SclollBox = nullptr;  // the scroll view (optional until the lists exist)
    bool mode = false;                    // true while a list is shown
    int No = 0;
    std::string before_score;

    void bind(gp::Binder& b) override;
    bool call(std::string_view m, const gp::Arg& a) override;
    void BtnMode(int num);
};

}  // namespace grimpaw
