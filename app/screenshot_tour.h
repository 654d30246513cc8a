// The screenshot tour (--shots without --autoplay): a player that visits every screen in every
// language and saves a picture of each (app/shots.h).
//
// For each language it pictures the title, the gallery, the ranking view and the menu with its
// settings, whose language button then moves on to the next language; after all five, one run in
// each language (the story first, as on a first launch; then the run, the results, the share card
// and the ranking view with the player's own records), the language switched in the menu between
// runs; then one run of the fourth mode in each language, played until its straw-doll stage is
// pictured.
#pragma once
#include <string>

#include "app/autoplay_player.h"

namespace grimpaw {

class ScreenshotTour : public AutoPlayer {
public:
    static constexpr int kLanguages = kLanguageCount;  // every language the game speaks
    static constexpr int kRuns = 2 * kLanguages;   // a run per language, then a straw-doll run per language
    static constexpr double kPlaySeconds = 20;     // the pictures need no more; the run then ends by itself

    // Saves the pictures into dir (created if missing); reports no JSON lines.
    explicit ScreenshotTour(std::string dir);

protected:
    void title(gp::Engine& e) override;
    bool panelStep(gp::Engine& e, const char* panel) override;
    bool resultsStep(gp::Engine& e) override;
    void returnedFromResults() override { nextLanguageBeforeRun_ = true; }
    bool playOn(gp::Engine& e) override;
    void onScreenChange(gp::Engine& e, Screen from, Screen to) override;

private:
    static Settings settingsFor(std::string dir);

    int titleStep_ = 0;
    int languagesToured_ = 0;
    int resultsStep_ = 0;
    int rankingStep_ = 0;                 // the look at the own records on the ranking view
    bool switchLanguage_ = false;         // the menu on show is to move on to the next language
    int settingsToured_ = 0;              // the looks at the menu's settings, one a language
    bool nextLanguageBeforeRun_ = false;  // the title is to switch the language before the next run
};

}  // namespace grimpaw
