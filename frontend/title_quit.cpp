#include "frontend/title_quit.h"

#include "frontend/panel_common.h"
#include "platform/engine.h"

namespace grimpaw {

using gp::E;

const gp::Surface<QuitConfirm> QuitConfirm::kSurface{
    gp::required("question", &QuitConfirm::question),
    gp::required("quit", &QuitConfirm::quit),
    gp::required("stay", &QuitConfirm::stay),
    gp::method("Open", &QuitConfirm::Open),
    gp::method("Quit", &QuitConfirm::Quit),
    gp::method("Stay", &QuitConfirm::Stay),
};

std::vector<std::string> QuitConfirm::texts(int sub) {
    switch (sub) {
        case 0: return {"ゲームを終了しますか？", "終了する", "続ける"};
        case 1: return {"Quit the game?", "Quit", "Stay"};
        case 2: return {"要結束遊戲嗎？", "結束", "繼續"};
        case 3: return {"要退出游戏吗？", "退出", "继续"};
        case 4: return {"게임을 종료할까요?", "종료", "계속"};
        default: return {};
    }
}

void QuitConfirm::TextChange() {
    auto lang = panelLanguage();
    if (!lang) return;
    auto s = texts(lang->sub);
    putText(question, s[0], lang->font);
    putText(quit, s[1], lang->font);
    putText(stay, s[2], lang->font);
}

void QuitConfirm::Open() {
    if (isOpen()) return;
    if (auto* gm = GameManager::Instance()) gm->Se_start();
    TextChange();
    gameObject->SetActive(true);
}

void QuitConfirm::Quit() {
    buttonSound();
    E().requestQuit();
}

void QuitConfirm::Stay() {
    buttonSound();
    gameObject->SetActive(false);
}

}  // namespace grimpaw
