// The desktop behaviour of the game, headless: Escape closes the panel on top (on the title it
// asks whether to quit), the pause overlay
// stops the run, the settings stay from one launch to the next, the title plays its music, and
// a build without ads has none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ads/ad_sdk.h"
#include "app/autoplay_player.h"
#include "ads/banner_ad.h"
#include "frontend/desktop_keys.h"
#include "harness.h"
#include "platform/core/audio.h"
#include "platform/core/device.h"
#include "platform/render/render.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "replay_watcher.h"
#include "frontend/pause_menu.h"
#include "results/results_screen.h"
#include "replay/best_runs.h"
#include "replay/replay_watch.h"
#include "run/run_controller.h"
#include "state/game_manager.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;

namespace {

// Which roots of the main scene show, by name.
std::map<std::string, bool> rootsShown(Harness& h) {
    std::map<std::string, bool> out;
    for (auto& r : h.e().activeScene()->roots) out[r->name] = r->activeSelf();
    return out;
}

int savedInt(Harness& h, const std::string& key, int absent = -1) {
    auto all = h.e().store->committed();
    auto it = all.find(key);
    return it == all.end() ? absent : std::get<int>(it->second);
}

// The results screen of a finished run, shown as the hand-over does it (the run's start has
// removed the banner).
void showResults(Harness& h, int score) {
    h.find("Ads")->get<grimpaw::BannerAd>()->removeBanner();
    GameManager::instance()->score = score;
    h.find("Title")->SetActive(false);
    h.find("Results")->SetActive(true);
    h.run(2.5f);
}

// Every Grimpaw in the jar with where it is.
std::vector<std::pair<uint64_t, Vec2>> grimpaws(Harness& h) {
    std::vector<std::pair<uint64_t, Vec2>> out;
    for (int kind = 0; kind < 5; ++kind)
        for (GameObject* o : h.e().FindGameObjectsWithTag("Obake_" + std::to_string(kind)))
            out.push_back({o->serial(), o->worldPos()});
    return out;
}

struct RunState {
    float time, playTime;
    int score;
    double clock;
    std::vector<std::pair<uint64_t, Vec2>> cats;
    bool operator==(const RunState& o) const {
        if (time != o.time || playTime != o.playTime || score != o.score || clock != o.clock || cats.size() != o.cats.size())
            return false;
        for (size_t i = 0; i < cats.size(); ++i)
            if (cats[i].first != o.cats[i].first || cats[i].second.x != o.cats[i].second.x ||
                cats[i].second.y != o.cats[i].second.y)
                return false;
        return true;
    }
};

RunState runState(Harness& h) {
    auto* run = h.find("Run")->get<grimpaw::RunController>();
    return {run->timeLeft, run->playTime, GameManager::instance()->score, h.e().clock.time, grimpaws(h)};
}

// A run under way: the countdown over and the jar filling.
void playing(Harness& h) {
    h.launchGame(1);
    h.startRun();
    h.run(6);
}

// Sets the build's ad flavour for one scope.
struct AdsFlavour {
    explicit AdsFlavour(bool on) { grimpaw::ads::setAdsEnabledForTests(on); }
    ~AdsFlavour() { grimpaw::ads::setAdsEnabledForTests(grimpaw::ads::adsBuilt()); }
};

}  // namespace

// ---------------------------------------------------------------- Escape

TEST(EscapeKey, ClosesThePanelOnTopAsItsCloseButtonDoes) {
    const struct {
        const char* name;
        std::vector<const char*> taps;  // what opens the panel(s)
        const char* closed;             // hidden by Escape
        const char* stays;              // still shown after it (the panel underneath)
    } cases[] = {
        {"menu", {"Title/Buttons/Menu"}, "Menu", "Title/Buttons"},
        {"settings over the menu", {"Title/Buttons/Menu", "Menu/Settings"}, "Settings", "Menu"},
        {"controls over the menu", {"Title/Buttons/Menu", "Menu/Controls"}, "Controls", "Menu"},
        {"gallery", {"Title/Buttons/Collect"}, "Gallery", "Title/Buttons"},
        {"the gallery's picture", {"Title/Buttons/Collect", "Gallery/List/Btn1"}, "Gallery/Pict", "Gallery/List"},
        {"ranking", {"Title/Buttons/Ranking"}, "Ranking", "Title/Buttons"},
        {"completion picture", {"Title/Tokuten"}, "Credits", "Title/Buttons"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every ending collected: the completion picture is on offer and the gallery's first opens.
        Harness h(test::savedDir({{"STILL1", 1}, {"STILL2", 1}, {"STILL3", 1}, {"STILL4", 1}}));
        h.launchGame(1);
        for (const char* t : c.taps) {
            h.tap(h.find(t));
            h.frames(2);
        }
        ASSERT_TRUE(shown(h, c.closed));
        int sounds = h.e().audio->shots("kie");
        escape(h);
        EXPECT_FALSE(shown(h, c.closed));
        EXPECT_TRUE(shown(h, c.stays));
        EXPECT_EQ(h.e().audio->shots("kie"), sounds + 1);  // the close button's own sound
        EXPECT_FALSE(h.e().paused());
    }
}

TEST(EscapeKey, ClosesTheShareCardOverTheResultsAndAsksWhetherToQuitOnTheTitle) {
    Harness h;
    h.launchGame(1);
    auto before = rootsShown(h);
    escape(h);
    auto asking = before;
    asking["QuitConfirm"] = true;
    EXPECT_EQ(rootsShown(h), asking);  // the title with nothing open: quit, or stay?
    escape(h);
    EXPECT_EQ(rootsShown(h), before);  // Escape again: stay
    EXPECT_FALSE(h.e().paused());
    EXPECT_FALSE(h.e().quitRequested());

    showResults(h, 1200);
    h.tap(h.find("Results/Buttons/Share"));
    h.frames(2);
    ASSERT_TRUE(shown(h, "Share"));
    escape(h);
    EXPECT_TRUE(shown(h, "Share"));  // the card waits for its picture, as with its close button
    h.run(0.7f);  // the picture is taken at 0.5 s; the card would stay up to 1.5 s by itself
    EXPECT_FALSE(shown(h, "Share"));
    EXPECT_TRUE(shown(h, "Results"));
    escape(h);  // the results screen has no close button: it stays
    EXPECT_TRUE(shown(h, "Results"));
}

TEST(EscapeKey, EndsTheEditOfTheNameFieldAndLeavesTheMenuOpen) {
    Harness h;
    h.launchGame(1);
    h.tap(h.find("Title/Buttons/Menu"));
    h.frames(2);
    h.tap(h.find("Menu/NameField"));
    h.frames(1);
    ASSERT_NE(h.e().input->focused, nullptr);
    h.e().input->textInput("Neko");
    h.e().input->keyPause();  // P while typing is a letter, never the pause key
    h.frames(1);
    escape(h);
    EXPECT_EQ(h.e().input->focused, nullptr);
    EXPECT_EQ(GameManager::instance()->playerName, "Neko");
    EXPECT_TRUE(shown(h, "Menu"));
    escape(h);
    EXPECT_FALSE(shown(h, "Menu"));
}

// ---------------------------------------------------------------- pause

TEST(Pause, NothingOfTheRunMovesWhilePausedAndResumeGoesOn) {
    Harness h;
    playing(h);
    RunState before = runState(h);
    ASSERT_GT(before.cats.size(), 10u);
    size_t routines = h.e().routineCount();

    escape(h);
    ASSERT_TRUE(shown(h, "Pause/Overlay"));
    ASSERT_TRUE(h.e().paused());
    EXPECT_TRUE(h.e().audio->musicHeld);
    RunState paused = runState(h);
    // A tap on a Grimpaw under the overlay does nothing.
    h.e().input->tapAt(before.cats.front().second);
    h.run(10);
    EXPECT_TRUE(runState(h) == paused);
    EXPECT_EQ(h.e().routineCount(), routines);
    EXPECT_EQ(paused.time, before.time);

    h.tap(h.find("Pause/Overlay/Resume"));
    h.frames(1);
    EXPECT_FALSE(h.e().paused());
    EXPECT_FALSE(shown(h, "Pause/Overlay"));
    EXPECT_FALSE(h.e().audio->musicHeld);
    h.run(2);
    RunState after = runState(h);
    EXPECT_GT(after.playTime, paused.playTime);
    EXPECT_GT(after.clock, paused.clock);
}

TEST(Pause, PKeyAndFocusLossPauseARunButNotTheTitle) {
    Harness h;
    h.launchGame(1);
    h.e().input->focusLost();
    h.e().input->keyPause();
    h.frames(2);
    EXPECT_FALSE(h.e().paused());  // outside a run the window's own pause is enough
    EXPECT_FALSE(shown(h, "Pause/Overlay"));

    h.startRun();
    h.run(4);
    h.e().input->keyPause();
    h.frames(1);
    EXPECT_TRUE(h.e().paused());
    h.e().input->keyPause();  // P again resumes
    h.frames(1);
    EXPECT_FALSE(h.e().paused());
    h.e().input->focusLost();
    h.frames(1);
    EXPECT_TRUE(h.e().paused());
    EXPECT_TRUE(shown(h, "Pause/Overlay"));
    escape(h);  // Escape on the overlay resumes, as Resume does
    EXPECT_FALSE(h.e().paused());
}

TEST(Pause, BackToTitleReloadsTheSceneWithoutFilingTheRun) {
    Harness h;
    playing(h);
    // Some score to lose.
    h.find("Run")->get<grimpaw::RunController>()->addScore(3000);
    h.run(1.5f);
    ASSERT_GT(GameManager::instance()->score, 0);
    GameManager* before = GameManager::instance();
    std::vector<bool> changes;
    h.e().onPauseChanged = [&](bool on) { changes.push_back(on); };

    escape(h);
    h.tap(h.find("Pause/Overlay/Back"));
    h.frames(2);
    EXPECT_NE(GameManager::instance(), before);  // the main scene was loaded afresh
    EXPECT_FALSE(h.e().paused());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));  // one event each way, for replays
    EXPECT_TRUE(shown(h, "Title/Buttons"));
    EXPECT_FALSE(shown(h, "Run"));
    EXPECT_EQ(GameManager::instance()->score, 0);
    EXPECT_EQ(GameManager::instance()->bestScores[3], 0);  // no best filed for the mode played
    EXPECT_EQ(savedInt(h, "HIS21"), -1);
    h.run(5);
    EXPECT_FALSE(shown(h, "Results"));
}

TEST(Pause, TheOverlayReachesTheSettingsAndQuit) {
    Harness h;
    playing(h);
    escape(h);
    ASSERT_TRUE(shown(h, "Pause/Overlay"));
    RunState before = runState(h);
    EXPECT_EQ(h.find("Pause/Overlay/Settings/Label")->get<Label>()->text, "Settings");
    EXPECT_EQ(h.find("Pause/Overlay/Quit/Label")->get<Label>()->text, "Quit game");
    h.tap(h.find("Pause/Overlay/Settings"));
    h.frames(2);
    EXPECT_TRUE(shown(h, "Settings"));
    EXPECT_FALSE(shown(h, "Pause/Overlay")) << "the overlay gives way to them";
    EXPECT_TRUE(h.e().paused());
    GameObject* music = h.find("Settings/MusicTrack");
    h.e().input->tapAt(music->worldPos() + Vec2{-music->t.size.x / 4, 0});
    h.frames(2);
    EXPECT_EQ(h.e().settings->musicVolume, 25) << "they work over the pause";
    // Escape (and P) close them back to the overlay; then their close button does.
    escape(h);
    EXPECT_FALSE(shown(h, "Settings"));
    EXPECT_TRUE(shown(h, "Pause/Overlay"));
    EXPECT_TRUE(h.e().paused());
    h.tap(h.find("Pause/Overlay/Settings"));
    h.frames(2);
    h.e().input->keyPause();
    h.frames(2);
    EXPECT_TRUE(shown(h, "Pause/Overlay"));
    h.tap(h.find("Pause/Overlay/Settings"));
    h.frames(2);
    h.tap(h.find("Settings/Close"));
    h.frames(2);
    EXPECT_TRUE(shown(h, "Pause/Overlay"));
    EXPECT_TRUE(runState(h) == before) << "nothing of the run moved meanwhile";
    EXPECT_FALSE(h.e().quitRequested());
    h.tap(h.find("Pause/Overlay/Quit"));
    h.frames(1);
    EXPECT_TRUE(h.e().quitRequested());
}

// ---------------------------------------------------------------- watching a replay

namespace {

}  // namespace

TEST(ReplayWatch, ShowsItIsOnePausesChangesSpeedIgnoresThePlayerAndShowsItsResultsFilingNothing) {
    Watcher w;
    w.watch();
    w.framesUntil([&] { return w.playing(); });
    ASSERT_TRUE(w.playing());
    EXPECT_EQ(w.h.find("Pause/Replay/Badge/Label")->get<Label>()->text, "Replay");
    EXPECT_EQ(w.h.find("Pause/Replay/Speed/Label")->get<Label>()->text, "1x");
    Input& in = *w.h.e().input;

    // The player's taps on the jar reach nothing of the replayed run (it still ends as recorded).
    for (auto& [serial, p] : grimpaws(w.h)) in.tapAt(p);
    w.frame();

    // Escape pauses under the overlay, with Leave; nothing moves; Escape resumes.
    in.keyEscape();
    w.frame();
    ASSERT_TRUE(shown(w.h, "Pause/Overlay"));
    EXPECT_TRUE(w.h.e().paused());
    EXPECT_EQ(w.h.find("Pause/Overlay/Back/Label")->get<Label>()->text, "Leave the replay");
    RunState still = runState(w.h);
    EXPECT_EQ(w.clockOver(30), 0.0);
    EXPECT_TRUE(runState(w.h) == still);
    in.keyEscape();
    w.frame();
    EXPECT_FALSE(shown(w.h, "Pause/Overlay"));
    EXPECT_TRUE(w.playing());
    // P pauses too, and the overlay's Resume goes on.
    in.keyPause();
    w.frame();
    EXPECT_TRUE(shown(w.h, "Pause/Overlay"));
    w.h.e().input->tap(w.h.find("Pause/Overlay/Resume"));
    w.frame();
    EXPECT_TRUE(w.playing());

    // The speed control: 1x, 2x, 4x and round again, in recorded frames to a shown one.
    double at1 = w.clockOver(30);
    for (const char* next : {"2x", "4x", "1x"}) {
        SCOPED_TRACE(next);
        in.tap(w.h.find("Pause/Replay/Speed"));
        w.frame();
        EXPECT_EQ(w.h.find("Pause/Replay/Speed/Label")->get<Label>()->text, next);
        if (std::string(next) != "1x") EXPECT_NEAR(w.clockOver(30), at1 * (next[0] - '0'), 0.05);
    }
    EXPECT_NEAR(w.clockOver(30), at1, 0.02);

    // Its results: the replayed score, nothing filed; their return goes back to the own records.
    w.framesUntil([&] { return shown(w.h, "Results/Buttons"); });
    ASSERT_TRUE(shown(w.h, "Results"));
    EXPECT_EQ(GameManager::instance()->score, w.score);
    EXPECT_EQ(w.h.find("Results")->get<grimpaw::ResultsScreen>()->place, 0) << "no place among the best";
    for (int i = 0; i < 150; ++i) w.frame();
    EXPECT_TRUE(shown(w.h, "Pause/Replay/Badge"));
    EXPECT_FALSE(shown(w.h, "Pause/Replay/Speed"));
    w.h.e().input->tap(w.h.find("Results/Buttons/Return"));
    w.framesUntil([] { return false; }, 10);
    EXPECT_FALSE(w.h.e().frameSource);
    w.h.frames(2);
    EXPECT_TRUE(shown(w.h, "Ranking/Board/List")) << "back at the own records";
    EXPECT_FALSE(shown(w.h, "Pause/Replay"));
    EXPECT_TRUE(w.h.e().store->committed() == w.saved) << "the save is as it was";
    EXPECT_TRUE(w.h.e().store->Records(Store::RecordTable::ScoreQueue).empty()) << "nothing for the board";
}

TEST(ReplayWatch, LeaveFromTheOverlayGoesBackWithNothingFiledAndAPlayerCanWatchAgain) {
    Watcher w;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.watch();
        w.framesUntil([&] { return w.playing() && GameManager::instance()->score > 0; });
        ASSERT_TRUE(w.playing());
        w.h.e().input->focusLost();  // the window losing focus pauses it as Escape does
        w.frame();
        ASSERT_TRUE(shown(w.h, "Pause/Overlay"));
        w.h.e().input->tap(w.h.find("Pause/Overlay/Back"));
        w.framesUntil([] { return false; }, 10);
        EXPECT_FALSE(w.h.e().frameSource);
        EXPECT_FALSE(grimpaw::watchingReplay());
        w.h.frames(2);
        EXPECT_FALSE(w.h.e().paused());
        EXPECT_FALSE(shown(w.h, "Run"));
        EXPECT_TRUE(shown(w.h, "Ranking/Board/List"));
        EXPECT_TRUE(w.h.e().store->committed() == w.saved);
        w.h.find("Ranking")->SetActive(false);
    }
}
// ---------------------------------------------------------------- settings

TEST(Settings, VolumesMutesAndFullscreenAreSavedAndAppliedAtTheNextLaunch) {
    std::string dir = test::tempDir("settings");
    {
        Harness h(dir);
        h.launchGame(1);
        h.tap(h.find("Title/Buttons/Menu"));
        h.frames(2);
        h.tap(h.find("Menu/Settings"));
        h.frames(2);
        ASSERT_TRUE(shown(h, "Settings"));
        // A press a quarter of the way along the music slider, a drag to the start on the
        // effects slider and back up to three quarters.
        GameObject* music = h.find("Settings/MusicTrack");
        float w = music->t.size.x;
        h.e().input->tapAt(music->worldPos() + Vec2{-w / 4, 0});
        h.frames(2);
        EXPECT_EQ(h.e().settings->musicVolume, 25);
        EXPECT_EQ(h.find("Settings/MusicValue")->get<Label>()->text, "25%");
        GameObject* fx = h.find("Settings/EffectsTrack");
        Input& in = *h.e().input;
        in.pointerMove(fx->worldPos());
        in.pointerDown(fx->worldPos());
        h.frames(1);
        in.pointerMove(fx->worldPos() + Vec2{-w, 0});
        h.frames(1);
        EXPECT_EQ(h.e().settings->effectsVolume, 0);
        EXPECT_EQ(savedInt(h, Settings::kEffectsVolume), 100);  // saved when the drag ends
        in.pointerMove(fx->worldPos() + Vec2{w / 4, 0});
        in.pointerUp(fx->worldPos() + Vec2{w / 4, 0});
        h.frames(2);
        EXPECT_EQ(savedInt(h, Settings::kEffectsVolume), 75);
        EXPECT_FLOAT_EQ(h.e().audio->musicMaster, 0.25f);
        EXPECT_FLOAT_EQ(h.e().audio->effectsMaster, 0.75f);

        h.tap(h.find("Settings/MusicMute"));
        h.tap(h.find("Settings/Fullscreen"));
        h.frames(2);
        EXPECT_FLOAT_EQ(h.e().audio->musicMaster, 0.f);
        EXPECT_EQ(savedInt(h, Settings::kMusicMute), 1);
        EXPECT_EQ(savedInt(h, Settings::kFullscreen), 1);
        EXPECT_EQ(h.find("Settings/Fullscreen/Label")->get<Label>()->text, "On");
        escape(h);
        EXPECT_FALSE(shown(h, "Settings"));
        EXPECT_TRUE(shown(h, "Menu"));
    }
    Harness next(dir);
    EXPECT_EQ(next.e().settings->musicVolume, 25);
    EXPECT_TRUE(next.e().settings->musicMuted);
    EXPECT_EQ(next.e().settings->effectsVolume, 75);
    EXPECT_TRUE(next.e().settings->fullscreen);
    EXPECT_FLOAT_EQ(next.e().audio->musicMaster, 0.f);
    EXPECT_FLOAT_EQ(next.e().audio->effectsMaster, 0.75f);
}

TEST(Settings, QuitEndsTheGameAndDamagedValuesAreBroughtBack) {
    Harness h(test::savedDir({{Settings::kMusicVolume, 250}, {Settings::kEffectsVolume, -3},
                              {Settings::kWindowX, 10}, {Settings::kWindowY, 10},
                              {Settings::kWindowW, 0}, {Settings::kWindowH, 500}}));
    EXPECT_EQ(h.e().settings->musicVolume, 100);
    EXPECT_EQ(h.e().settings->effectsVolume, 0);
    EXPECT_FALSE(h.e().settings->window.has_value());
    EXPECT_TRUE(h.logged("MUSICVOLUME 250 is outside 0..100"));
    h.launchGame(0);
    h.tap(h.find("Title/Buttons/Menu"));
    h.tap(h.find("Menu/Settings"));
    h.frames(2);
    EXPECT_FALSE(h.e().quitRequested());
    h.tap(h.find("Settings/Quit"));
    h.frames(1);
    EXPECT_TRUE(h.e().quitRequested());
}

TEST(Settings, AWindowPartlyOffComesWhollyOntoItsDisplayAndOneOffEveryScreenOntoThePrimary) {
    const std::vector<ScreenRect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct {
        ScreenRect saved, expected;
    } cases[] = {
        {{100, 50, 450, 800}, {100, 50, 450, 800}},            // on the primary display: kept
        {{2000, 100, 450, 800}, {2000, 100, 450, 800}},        // on the second: kept
        {{0, 280, 450, 800}, {0, 280, 450, 800}},              // touching two edges, wholly on: kept
        {{1880, 500, 450, 800}, {1920, 224, 450, 800}},        // across both, mostly on the second: onto it
        {{100, -20, 450, 800}, {100, 0, 450, 800}},            // the title bar above the top: down to it
        {{-400, 1000, 450, 800}, {0, 280, 450, 800}},          // only a corner of 50 x 80 points showing
        {{1700, 100, 900, 1600}, {1920, 0, 576, 1024}},        // partly off and too tall: shrunk as a whole
        {{3300, 100, 450, 800}, {735, 140, 450, 800}},         // past the right edge: centred on the primary
        {{100, -900, 450, 800}, {735, 140, 450, 800}},         // above every screen
        {{5000, 5000, 900, 1600}, {656, 0, 607, 1080}},        // off and too tall for the primary: shrunk
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x << "," << c.saved.y);
        EXPECT_EQ(placeOnScreen(c.saved, displays), c.expected);
    }
    EXPECT_EQ(placeOnScreen({-5000, 0, 450, 800}, {}), (ScreenRect{-5000, 0, 450, 800}));
}

// ---------------------------------------------------------------- title music

TEST(TitleMusic, PlaysOnTheTitleQuietlyUntilTheRunOrTheStoryStarts) {
    for (bool storySeen : {true, false}) {
        SCOPED_TRACE(storySeen ? "run" : "story");
        Harness h(test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", storySeen ? 1 : 0}}));
        h.load("Game");
        h.frames(2);
        auto playing = [&] {
            for (auto& [player, clip] : h.e().audio->music)
                if (clip == "music_title") return true;
            return false;
        };
        EXPECT_TRUE(playing());
        EXPECT_LT(h.find("Title")->get<AudioPlayer>()->volume, 0.5f);
        h.tap(h.find("Title/Buttons/Menu"));  // the menus keep it
        h.frames(2);
        h.tap(h.find("Menu/Close"));
        h.frames(2);
        EXPECT_TRUE(playing());
        h.tap(h.find("Title/Buttons/Start"));
        h.run(0.5f);
        EXPECT_TRUE(playing());  // until the switch under the fade
        h.run(0.5f);
        EXPECT_TRUE(shown(h, storySeen ? "Run" : "Story"));
        EXPECT_FALSE(playing());
    }
}

// ---------------------------------------------------------------- ads

TEST(AdsFlavours, WithoutAdsThereIsNoBannerNoStripAndNoVideoAndTheCounterIsLeftAlone) {
    for (bool ads : {true, false}) {
        SCOPED_TRACE(ads ? "with ads" : "without ads");
        AdsFlavour flavour(ads);
        grimpaw::ads::videos::setTestResult(grimpaw::ads::ShowResult::Failed);
        // The tenth return since the last video: the next one offers a video for certain.
        Harness h(test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}, {"ADS", 10}}));
        h.load("Game");
        h.frames(2);
        auto* banner = h.find("Ads")->get<grimpaw::BannerAd>()->bannerView.get();
        EXPECT_EQ(banner != nullptr && banner->isVisible(), ads);
        EXPECT_EQ(h.e().find("AdBanner") != nullptr, ads);
        EXPECT_EQ(shown(h, "Title/BannerBlack"), ads);
        showResults(h, 900);
        GameManager* before = GameManager::instance();
        h.tap(h.find("Results/Buttons/Return"));
        h.frames(1);
        EXPECT_EQ(savedInt(h, "ADS"), ads ? 0 : 10);
        h.frames(2);
        EXPECT_NE(GameManager::instance(), before);  // back on the title
        grimpaw::ads::videos::setTestResult({});
    }
}

// ---------------------------------------------------------------- system language

namespace {
std::map<std::string, std::string> gLocaleEnv;
const char* localeEnv(const char* name) {
    auto it = gLocaleEnv.find(name);
    return it == gLocaleEnv.end() ? nullptr : it->second.c_str();
}
}  // namespace

TEST(SystemLanguage, FollowsLanguageThenLcAllLcMessagesAndLangAndFallsBackOnlyWhenNoneIsOfTheFive) {
    const struct {
        std::map<std::string, std::string> env;
        const char* expected;
    } cases[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, "Japanese"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}}, "Korean"},                   // LC_ALL over LANG
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, "ChineseTraditional"},  // LC_MESSAGES over LANG
        {{{"LC_ALL", "ja_JP"}, {"LC_MESSAGES", "ko_KR"}}, "Japanese"},                      // LC_ALL over LC_MESSAGES
        {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "ja_JP.UTF-8"}}, "ChineseSimplified"},        // LANGUAGE first
        {{{"LANGUAGE", "fr:de:ko:ja"}, {"LANG", "en_US"}}, "Korean"},                      // the first of the five in its list
        {{{"LANGUAGE", "fr_FR"}, {"LANG", "ja_JP.UTF-8"}}, "Japanese"},                    // none in LANGUAGE: on to LANG
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, "Korean"},                  // an unknown one does not stop the search
        {{{"LANGUAGE", "fr:de"}, {"LC_ALL", "C"}}, "French"},                              // none of the five: the first, for the fallback
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "zh_HK.UTF-8"}}, "ChineseTraditional"},  // empty means unset
        {{}, ""},
    };
    for (auto& c : cases) {
        gLocaleEnv = c.env;
        std::string trace;
        for (auto& [k, v] : c.env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(languageFromEnvironment(localeEnv), c.expected);
    }
    gLocaleEnv = {};
}

// ---------------------------------------------------------------- the terminal

TEST(Terminal, TheLogsInformationLinesReachItOnlyWithVerbose) {
    test::GameRun quiet = test::runGame("--headless --autoplay --seed 3");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(test::nonEmptyLines(quiet.out).size(), 1u) << "the run's line alone";
    test::GameRun verbose = test::runGame("--headless --autoplay --seed 3 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("Get_ModeTextSTR: Results/ModeText"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out);
}
