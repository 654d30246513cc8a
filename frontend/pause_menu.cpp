#include "frontend/pause_menu.h"

#include "frontend/panel_common.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "results/results_screen.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

using gp::E;

const gp::Surface<PauseMenu> PauseMenu::kSurface{
    gp::required("heading", &PauseMenu::heading),
    gp::required("resume", &PauseMenu::resume),
    gp::required("back", &PauseMenu::back),
    gp::required("note", &PauseMenu::note),
    gp::method("Open", &PauseMenu::Open),
    gp::method("Resume", &PauseMenu::Resume),
    gp::method("BackToTitle", &PauseMenu::BackToTitle),
};

std::vector<std::string> PauseMenu::texts(int sub) {
    switch (sub) {
        case 0: return {"一時停止中", "再開", "タイトルへ戻る", "戻るとこのプレイは記録されません"};
        case 1: return {"Paused", "Resume", "Back to title", "Going back leaves this run unscored"};
        case 2: return {"暫停中", "繼續", "返回標題", "返回後本局不計分"};
        case 3: return {"暂停中", "继续", "返回标题", "返回后本局不计分"};
        case 4: return {"일시 정지", "계속하기", "타이틀로", "돌아가면 이번 판은 기록되지 않습니다"};
        default: return {};
    }
}

void PauseMenu::TextChange() {
    auto lang = panelLanguage();
    if (!lang) return;
    auto s = texts(lang->sub);
    const gp::FontRef& f = lang->font;
    putText(heading, s[0], f);
    putText(resume, s[1], f);
    putText(back, s[2], f);
    putText(note, s[3], f);
}

void PauseMenu::Open() {
    if (isOpen()) return;
    TextChange();
    gameObject->SetActive(true);
    E().setPaused(true);
}

void PauseMenu::Resume() {
    if (!isOpen()) return;
    buttonSound();
    gameObject->SetActive(false);
    E().setPaused(false);
}

void PauseMenu::BackToTitle() {
    buttonSound();
    E().setPaused(false);
    E().device->runActive(false);  // the run is given up
    Clear::ReloadMainScene();
}

}  // namespace grimpaw
