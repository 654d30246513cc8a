#include "frontend/desktop_keys.h"

#include "frontend/pause_menu.h"
#include "frontend/title.h"
#include "frontend/title_quit.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/ref.h"

namespace grimpaw {

using gp::E;

const gp::Surface<DesktopKeys> DesktopKeys::kSurface{
    gp::required("panels", &DesktopKeys::panels),
    gp::required("closers", &DesktopKeys::closers),
    gp::required("run", &DesktopKeys::run),
    gp::required("pause", &DesktopKeys::pause),
    gp::optionalCarrying<TitleScreen>("title", &DesktopKeys::title),
    gp::optionalCarrying<QuitConfirm>("quit", &DesktopKeys::quit),
};

void DesktopKeys::Awake() {
    if (E().store) E().input->controls = gp::Controls::load(*E().store);
    // The keys reach this scene load's handler only; after a reload the new one takes them.
    E().input->onKey = [self = gp::Ref<DesktopKeys>(this)](gp::Input::Key k) {
        DesktopKeys* me = self.get();
        if (!me) return;
        switch (k) {
            case gp::Input::Key::Back: me->backKey(); break;
            case gp::Input::Key::Pause: me->pauseKey(); break;
            case gp::Input::Key::FocusLost: me->focusLost(); break;
        }
    };
}

PauseMenu* DesktopKeys::pauseMenu() const { return pause ? pause->get<PauseMenu>() : nullptr; }

bool DesktopKeys::inRun() const { return run && run->activeInHierarchy(); }

void DesktopKeys::backKey() {
    PauseMenu* pm = pauseMenu();
    if (pm && pm->isOpen()) {
        pm->backPressed();  // closes the settings opened from the pause, else resumes
        return;
    }
    if (inRun()) {
        if (pm) pm->open();
        return;
    }
    for (size_t i = panels.size(); i-- > 0;) {
        if (!panels[i] || !panels[i]->activeInHierarchy()) continue;
        // The topmost panel shown takes the key, whether or not its closer acts now.
        gp::GameObject* closer = i < closers.size() ? closers[i] : nullptr;
        if (closer && closer->activeInHierarchy())
            if (auto* button = closer->get<gp::Button>(); button && button->enabled) button->Click();
        return;
    }
    // The title with nothing open (and still taking presses): quit, or stay?
    TitleScreen* titleScreen = title ? title->get<TitleScreen>() : nullptr;
    if (titleScreen && titleScreen->takesPresses() && titleScreen->titleButtons && titleScreen->titleButtons->activeInHierarchy() && quit)
        if (auto* q = quit->get<QuitConfirm>()) q->open();
}

void DesktopKeys::pauseKey() {
    PauseMenu* pm = pauseMenu();
    if (!pm) return;
    if (pm->isOpen()) pm->backPressed();
    else if (inRun()) pm->open();
}

void DesktopKeys::focusLost() {
    PauseMenu* pm = pauseMenu();
    if (pm && !pm->isOpen() && inRun()) pm->open();
}

}  // namespace grimpaw
