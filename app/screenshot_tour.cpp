// The screenshot tour.
#include "app/screenshot_tour.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "state/game_manager.h"

namespace grimpaw {

using gp::Engine;
using gp::GameObject;

namespace {
constexpr int kCurseMode = 3;  // the fourth mode, whose full bar opens the straw-doll stage
}  // namespace

AutoPlayer::Settings ScreenshotTour::settingsFor(std::string dir) {
    Settings s;
    s.runs = kRuns;
    s.shotsDir = std::move(dir);
    s.out = nullptr;
    s.playSeconds = kPlaySeconds;
    return s;
}

ScreenshotTour::ScreenshotTour(std::string dir) : AutoPlayer(settingsFor(std::move(dir))) {}

void ScreenshotTour::onScreenChange(Engine& e, Screen from, Screen to) {
    AutoPlayer::onScreenChange(e, from, to);
    if (to == Screen::Results && from == Screen::Run) resultsStep_ = 0;
    if (to == Screen::Ranking) rankingStep_ = 0;
}

// The tour collects every ending in its scratch save, as a player who has them would have the
// fourth mode open, and clears the story flag before each of the first runs.
void ScreenshotTour::title(Engine& e) {
    GameObject* start = findVisible(e, "Title/Buttons/Start");
    if (!start || e.input->hitTest(start->worldPos()) != start) return;
    if (now_ < nextTap_ || now_ - screenSince_ < 0.8) return;
    if (languagesToured_ < kLanguages) {
        switch (titleStep_) {
            case 0:
                shots_.take(e, "title");
                if (tapIfHit(e, findVisible(e, "Title/Buttons/Collect"))) titleStep_ = 1;
                return;
            case 1:
                if (tapIfHit(e, findVisible(e, "Title/Buttons/Ranking"))) titleStep_ = 2;
                return;
            default:
                if (tapIfHit(e, findVisible(e, "Title/Buttons/Menu"))) {
                    switchLanguage_ = true;
                    titleStep_ = 0;
                    languagesToured_++;
                }
                return;
        }
    }
    if ((int)records_.size() >= settings_.runs) {
        done_ = true;
        return;
    }
    if (nextLanguageBeforeRun_) {
        if (tapIfHit(e, findVisible(e, "Title/Buttons/Menu"))) {
            switchLanguage_ = true;
            nextLanguageBeforeRun_ = false;
        }
        return;
    }
    GameManager* gm = gameManager(e);
    if (gm && (int)records_.size() >= kLanguages) {
        // The straw-doll runs: every ending collected, the story seen, the fourth mode chosen.
        gm->endings = {1, 1, 1, 1};
        gm->story = 1;
        if (gm->mode != kCurseMode) {
            if (modeTaps_ < kModeTapsMax && tapIfHit(e, findVisible(e, "Title/Buttons/Mode"))) {
                modeTaps_++;
                nextTap_ = now_ + 0.3;
            } else if (modeTaps_ >= kModeTapsMax) {
                fail("the tour cannot choose the fourth mode on the title screen");
            }
            return;
        }
    } else if (gm) {
        // Every run of the tour opens with the story, as a first launch in that language does:
        // the tour (never the autoplay player) clears the story flag of its scratch save.
        gm->story = 0;
    }
    if (!startTapped_ && tapIfHit(e, start)) startTapped_ = true;
}

bool ScreenshotTour::panelStep(Engine& e, const char* panel) {
    // The ranking view: the player's own records once there are some (after a run), then back to
    // the mode buttons before the view is closed.
    if (screen_ == Screen::Ranking && rankingStep_ < 3) {
        GameManager* gm = gameManager(e);
        bool records = gm && std::any_of(gm->bestScores.begin(), gm->bestScores.end(), [](int s) { return s >= 2; });
        if (rankingStep_ == 0 && records && tapIfHit(e, findVisible(e, "Ranking/Tabs/Btn5"))) {
            rankingStep_ = 1;
            nextTap_ = now_ + 0.8;
            return true;
        }
        if (rankingStep_ == 1) {
            // The top of the list, then, scrolled by the wheel over it, its end: every mode's
            // records can be reached.
            shots_.take(e, "ranking_self");
            if (GameObject* list = findVisible(e, "Ranking/Board/List")) {
                e.input->pointerMove(list->worldPos());
                e.input->wheel(-100);
            }
            rankingStep_ = 2;
            nextTap_ = now_ + 0.3;
            return true;
        }
        if (rankingStep_ == 2) {
            shots_.take(e, "ranking_self_end");
            if (tapIfHit(e, findVisible(e, "Ranking/Back"))) nextTap_ = now_ + 0.5;
        }
        rankingStep_ = 3;
        return true;
    }
    if (!rootNamed(e, panel)) return true;  // nothing to close
    if (!switchLanguage_ || screen_ != Screen::Menu) return false;
    // The menu: its settings once in each language, then the language button.
    if (settingsToured_ < languagesToured_) {
        if (tapIfHit(e, findVisible(e, "Menu/Settings"))) {
            settingsToured_ = languagesToured_;
            nextTap_ = now_ + 0.6;
        }
        return true;
    }
    if (tapIfHit(e, findVisible(e, "Menu/Language"))) {
        switchLanguage_ = false;
        nextTap_ = now_ + 0.6;
    }
    return true;
}

bool ScreenshotTour::resultsStep(Engine& e) {
    if (resultsStep_ >= 2) return false;
    // The share card and the ranking view are opened from the results too.
    const char* button = resultsStep_ == 0 ? "Results/Buttons/Share" : "Results/Buttons/Ranking";
    if (tapIfHit(e, findVisible(e, button))) resultsStep_++;
    return true;
}

bool ScreenshotTour::playOn(Engine& e) {
    // The straw-doll runs go on until their stage has been pictured.
    GameManager* gm = gameManager(e);
    return gm && gm->mode == kCurseMode && !strawSeen_;
}

}  // namespace grimpaw
