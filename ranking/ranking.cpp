/*
 * Shows and hides the ranking view's list area and sets its title: `call` routes the button's
 * message to BtnMode, and the `mode` flag BtnMode leaves behind decides what the next press of
 * button 0 does.
 */
#include "ranking/ranking.h"

#include "platform/binder.h"
#include "state/game_manager.h"
#include "state/game_mode_2.h"

namespace grimpaw {

void Ranking::bind(gp::Binder& b) {
    b.ref("Botns", Botns);
    b.ref("Box", Box, false);
    b.ref("SclollBox", SclollBox, false);
}

bool Ranking::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"BtnMode", [&](const gp::Arg& x) { BtnMode(gp::argInt(x)); }}}) ||
           Component::call(m, a);
}

void Ranking::BtnMode(int num) {
    if (GameManager* gm = GameManager::Instance()) gm->Se();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (num == 0) {
        // Back goes one level at a time: the first press leaves the list, the next hides the view.
        if (mode) {
            if (texts) texts->RankingTitlle_top();
            if (SclollBox) SclollBox->SetActive(false);
            mode = false;
        } else {
            gameObject->SetActive(false);
        }
        return;
    }
    if (num >= 1 && num <= 5) {
        mode = true;
        if (SclollBox) SclollBox->SetActive(true);
        if (texts) texts->RankingTitlle(num, 1);
    }
}

}  // namespace grimpaw
