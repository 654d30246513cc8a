/*
 * Asks the player to confirm quitting: open() fills in the texts and shows the panel, then
 * quitGame() passes the request to the engine or dismiss() hides the panel again. Texts are
 * written at each opening, so a changed language shows the next time.
 */
#include "frontend/title_quit.h"

#include "frontend/panel_common.h"
#include "platform/core/engine.h"

namespace grimpaw {

using gp::E;

const gp::Surface<QuitConfirm> QuitConfirm::kSurface{
    gp::required("question", &QuitConfirm::question),
    gp::required("quit", &QuitConfirm::quit),
    gp::required("stay", &QuitConfirm::stay),
    gp::method("Open", &QuitConfirm::open),
    gp::method("Quit", &QuitConfirm::quitGame),
    gp::method("Stay", &QuitConfirm::dismiss),
};

// The order is fixed: question, quit, stay. writeTexts() picks them by position.
std::vector<std::string> QuitConfirm::texts(int language) {
    switch (language) {
        case 0: return {"ゲームを終了しますか？", "終了する", "続ける"};
        case 1: return {"Quit the game?", "Quit", "Stay"};
        case 2: return {"要結束遊戲嗎？", "結束", "繼續"};
        case 3: return {"要退出游戏吗？", "退出", "继续"};
        case 4: return {"게임을 종료할까요?", "종료", "계속"};
        default: return {};
    }
}

void QuitConfirm::writeTexts() {
    auto lang = panelLanguage();
    if (!lang) return;
    // The three indexes below need a language from 0 to 4, since other values give an empty list.
    auto s = texts(lang->language);
    putText(question, s[0], lang->font);
    putText(quit, s[1], lang->font);
    putText(stay, s[2], lang->font);
}

void QuitConfirm::open() {
    // A repeated request while the panel is open plays no second sound.
    if (isOpen()) return;
    if (auto* gm = GameManager::instance()) gm->playStartSound();
    writeTexts();
    gameObject->SetActive(true);
}

void QuitConfirm::quitGame() {
    buttonSound();
    E().requestQuit();
}

void QuitConfirm::dismiss() {
    buttonSound();
    gameObject->SetActive(false);
}

}  // namespace grimpaw
