#include "results/share_card.h"

#include <array>

#include "platform/binder.h"
#include "results/clear.h"
#include "state/game_manager.h"
#include "state/game_mode_2.h"

namespace grimpaw {

namespace {
using Row = std::array<const char*, 5>;
// The mode names of the card: the ranking categories of the four modes.
constexpr std::array<Row, 4> kModeNames{{
    {"普通", "Easy", "簡單", "简单", "이지"},
    {"憤怒", "Norma", "普通", "普通", "노말"},
    {"殺意", "Difficult", "困難", "困难", "하드"},
    {"怨毒", "Curse", "詛咒", "诅咒", "저주"},
}};
}  // namespace

void Game_mode_SCS::bind(gp::Binder& b) {
    b.ref("Cat_template", Cat_template, false);
    b.ref("Cat_plice", Cat_plice, false);
    b.ref("mode_TEXT", mode_TEXT);
    b.ref("score_TEXT", score_TEXT);
    b.ref("Omikuzi", Omikuzi, false);
}

bool Game_mode_SCS::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a,
                        {{"Down", [&](const gp::Arg&) { Down(); }},
                         {"Close", [&](const gp::Arg&) { Close(); }}}) ||
           Component::call(m, a);
}

void Game_mode_SCS::OnEnable() {
    if (written_) return;
    written_ = true;
    write();
}

void Game_mode_SCS::write() {
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!gm) return;
    int sub = gm->sub, mode = gm->mode;
    if (sub >= 0 && sub <= 4 && mode >= 0 && mode <= 3) text = kModeNames[(size_t)mode][(size_t)sub];
    if (texts) {
        if (mode_TEXT) mode_TEXT->font = texts->font(sub);
        if (Omikuzi) Omikuzi->font = texts->font(sub);
    }
    if (mode_TEXT) mode_TEXT->SetText(text);
    if (auto* l = score_TEXT ? score_TEXT->get<gp::Label>() : nullptr)
        l->SetText("<color=#FEFFD7>Score…" + Clear::formatN0(gm->Score) + "</color>\n<size=40>Play time…" +
                   Clear::formatF1(gm->play_time) + "sec</size>");
}

void Game_mode_SCS::Down() {}

void Game_mode_SCS::Close() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Clear) gm->Clear->SetActive(true);
    gameObject->SetActive(false);
}

}  // namespace grimpaw
