#include "frontend/desktop_keys.h"

#include "frontend/pause_menu.h"
#include "frontend/title.h"
#include "frontend/title_quit.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ref.h"

namespace grimpaw {

using gp::E;

const gp::Surface<BackKey> BackKey::kSurface{
    gp::required("panels", &BackKey::panels),
    gp::required("closers", &BackKey::closers),
    gp::required("run", &BackKey::run),
    gp::required("pause", &BackKey::pause),
    gp::optionalCarrying<Oping>("title", &BackKey::title),
    gp::optionalCarrying<QuitConfirm>("quit", &BackKey::quit),
};

void BackKey::Awake() {
    if (E().store) E().input->controls = gp::Controls::load(*E().store);
    // The keys reach this scene load's handler only; after a reload the new one takes them.
    E().input->onKey = [self = gp::Ref<BackKey>(this)](gp::Input::Key k) {
        BackKey* me = self.get();
        if (!me) return;
        switch (k) {
            case gp::Input::Key::Back: me->Back(); break;
            case gp::Input::Key::Pause: me->PauseKey(); break;
            case gp::Input::Key::FocusLost: me->FocusLost(); break;
        }
    };
}

PauseMenu* BackKey::pauseMenu() const { return pause ? pause->get<PauseMenu>() : nullptr; }

bool BackKey::inRun() const { return run && run->activeInHierarchy(); }

void BackKey::Back() {
    PauseMenu* pm = pauseMenu();
    if (pm && pm->isOpen()) {
        pm->Back();  // closes the settings opened from the pause, else resumes
        return;
    }
    if (inRun()) {
        if (pm) pm->Open();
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
    Oping* op = title ? title->get<Oping>() : nullptr;
    if (op && op->takesPresses() && op->OpBTN && op->OpBTN->activeInHierarchy() && quit)
        if (auto* q = quit->get<QuitConfirm>()) q->Open();
}

void BackKey::PauseKey() {
    PauseMenu* pm = pauseMenu();
    if (!pm) return;
    if (pm->isOpen()) pm->Back();
    else if (inRun()) pm->Open();
}

void BackKey::FocusLost() {
    PauseMenu* pm = pauseMenu();
    if (pm && !pm->isOpen() && inRun()) pm->Open();
}

}  // namespace grimpaw
