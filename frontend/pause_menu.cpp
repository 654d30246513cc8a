/*
 * Runs one overlay in two modes, told apart by replay_. Both opening methods set the mode, write
 * the captions, show the object and pause the engine. A live run's Resume and return to the title
 * lift that pause here, while a replay's Resume and Leave are handed to the callbacks given on
 * opening. The settings panel can take the overlay's place; settingsOpen_ marks that time, so
 * isOpen() stays true while the overlay's own object is hidden. Static set-up also hooks the
 * overlay into playbackPause, through which a watched replay opens it.
 */
#include "frontend/pause_menu.h"

#include "frontend/panel_common.h"
#include "frontend/settings_panel.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "replay/replay_watch.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/main_scene.h"
#include "state/shared_texts.h"

namespace grimpaw {

using gp::E;

namespace {
// Looked up on each call rather than kept, so no pointer is held across a scene reload; null when
// the object or its component is absent.
PauseMenu* overlay(gp::Engine& e) {
    gp::GameObject* o = e.find("Pause/Overlay");
    return o ? o->get<PauseMenu>() : nullptr;
}

// The overlay a replay being watched opens when the player pauses it (replay/replay_watch.cpp).
[[maybe_unused]] const bool kPausesPlayback = [] {
    // open uses the lookup's result untested, so it may be called only while present answers true.
    playbackPause.present = [](gp::Engine& e) { return overlay(e) != nullptr; };
    playbackPause.open = [](gp::Engine& e, std::function<void()> onResume, std::function<void()> onLeave) {
        overlay(e)->openForReplay(std::move(onResume), std::move(onLeave));
    };
    return true;
}();
}  // namespace

const gp::Surface<PauseMenu> PauseMenu::kSurface{
    gp::required("heading", &PauseMenu::heading),
    gp::required("resume", &PauseMenu::resume),
    gp::required("back", &PauseMenu::back),
    gp::required("note", &PauseMenu::note),
    gp::required("settings", &PauseMenu::settings),
    gp::required("quit", &PauseMenu::quit),
    gp::required("settingsPanel", &PauseMenu::settingsPanel),
    gp::method("Resume", &PauseMenu::resumePlay),
    gp::method("BackToTitle", &PauseMenu::backToTitle),
    gp::method("Settings", &PauseMenu::openSettings),
    gp::method("SettingsClosed", &PauseMenu::settingsClosed),
    gp::method("Quit", &PauseMenu::quitGame),
};

std::vector<std::string> PauseMenu::texts(int language) {
    // The settings' and Quit's captions are the settings panel's own words.
    auto s = SettingsPanel::texts(language);
    switch (language) {
        case 0: return {"一時停止中", "再開", "タイトルへ戻る", "戻るとこのプレイは記録されません", s[0], s[6]};
        case 1: return {"Paused", "Resume", "Back to title", "Going back leaves this run unscored", s[0], s[6]};
        case 2: return {"暫停中", "繼續", "返回標題", "返回後本局不計分", s[0], s[6]};
        case 3: return {"暂停中", "继续", "返回标题", "返回后本局不计分", s[0], s[6]};
        case 4: return {"일시 정지", "계속하기", "타이틀로", "돌아가면 이번 판은 기록되지 않습니다", s[0], s[6]};
        default: return {};
    }
}

std::vector<std::string> PauseMenu::replayTexts(int language) {
    switch (language) {
        case 0: return {"リプレイ一時停止中", "再開", "リプレイを終える", "リプレイでは何も記録されません"};
        case 1: return {"Replay paused", "Resume", "Leave the replay", "Nothing is saved from a replay"};
        case 2: return {"重播暫停中", "繼續", "結束重播", "重播不會留下任何紀錄"};
        case 3: return {"回放暂停中", "继续", "结束回放", "回放不会留下任何记录"};
        case 4: return {"리플레이 일시 정지", "계속하기", "리플레이 종료", "리플레이에서는 아무것도 기록되지 않습니다"};
        default: return {};
    }
}

void PauseMenu::writeTexts() {
    auto lang = panelLanguage();
    if (!lang) return;
    auto s = texts(lang->language);
    if (replay_) {
        auto r = replayTexts(lang->language);
        // The replay list has four entries, so it replaces heading, resume, back and note (0 to 3)
        // and leaves the settings and quit captions at 4 and 5 as they are.
        for (size_t i = 0; i < r.size(); ++i) s[i] = r[i];
    }
    const gp::FontRef& f = lang->font;
    putText(heading, s[0], f);
    putText(resume, s[1], f);
    putText(back, s[2], f);
    putText(note, s[3], f);
    putText(settings, s[4], f);
    putText(quit, s[5], f);
}

void PauseMenu::open() {
    if (isOpen()) return;
    replay_ = false;
    writeTexts();
    gameObject->SetActive(true);
    E().setPaused(true);
}

void PauseMenu::openForReplay(std::function<void()> onResume, std::function<void()> onLeave) {
    // Taken before the two flags change: isOpen() counts settingsOpen_, and replay_ still tells
    // whether what shows is a run's pause or an earlier replay pause.
    runPauseUnder_ = isOpen() && !replay_;
    if (settingsOpen_ && settingsPanel) settingsPanel->SetActive(false);  // a replayed run's own
    settingsOpen_ = false;
    replay_ = true;
    onResume_ = std::move(onResume);
    onLeave_ = std::move(onLeave);
    writeTexts();
    gameObject->SetActive(true);
    E().setPaused(true);
}

void PauseMenu::resumePlay() {
    if (!isOpen()) return;
    buttonSound();
    if (replay_) {
        // The mode and both callbacks are reset before the callback runs at the end, so one that
        // opens the overlay again does not have its new state wiped.
        replay_ = false;
        auto done = std::move(onResume_);
        onResume_ = nullptr;
        onLeave_ = nullptr;
        // The replayed run's own overlay, if it showed, stays as the replay has it.
        if (runPauseUnder_) writeTexts();
        else gameObject->SetActive(false);
        runPauseUnder_ = false;
        // The engine's pause is not lifted on this path; that is left to the callback.
        if (done) done();
        return;
    }
    gameObject->SetActive(false);
    E().setPaused(false);
}

void PauseMenu::backToTitle() {
    buttonSound();
    if (replay_) {
        auto leave = std::move(onLeave_);
        onLeave_ = nullptr;
        if (leave) leave();
        return;
    }
    E().setPaused(false);
    E().device->runActive(false);  // the run is given up
    reloadMainScene();
}

void PauseMenu::openSettings() {
    if (!isOpen() || !settingsPanel) return;
    auto* panel = settingsPanel->get<SettingsPanel>();
    if (!panel) return;
    settingsOpen_ = true;
    gameObject->SetActive(false);
    panel->open();
}

void PauseMenu::settingsClosed() {
    // Does nothing unless the settings were opened from the pause, so closing them at another time
    // cannot bring the overlay up.
    if (!settingsOpen_) return;
    settingsOpen_ = false;
    writeTexts();
    gameObject->SetActive(true);
}

void PauseMenu::quitGame() {
    buttonSound();
    E().requestQuit();
}

void PauseMenu::backPressed() {
    if (settingsOpen_ && settingsPanel) {
        if (auto* panel = settingsPanel->get<SettingsPanel>()) panel->close();
        // Called here because close() hides the panel without telling the overlay.
        settingsClosed();
        return;
    }
    resumePlay();
}

}  // namespace grimpaw
