// Keyboard and game-controller play, headless, through SDL's own events: the focus ring over
// menus and panels, lists that scroll by drag, wheel and keys, sliders by arrows and the wheel,
// the cursor in a run (whose taps are recorded as touches are and re-simulate), a virtual game
// controller plugged in while the game runs, the Controls page, and the quit question.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/controls_page.h"
#include "frontend/title_quit.h"
#include "harness.h"
#include "platform/render/render.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "platform/core/window.h"
#include "replay/best_runs.h"
#include "replay/replay_driver.h"
#include "run/run_controller.h"
#include "state/game_manager.h"

using namespace gp;
using gp::test::Harness;
using grimpaw::GameManager;

namespace {

// The harness with SDL's events read each frame, as the window reads them.
struct Player {
    Harness& h;
    std::unique_ptr<EventPump> pump = EventPump::open(h.e());

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (pump) pump->pump(h.e());
            h.frames(1);
        }
    }
    void run(float seconds) { frames((int)std::lround(seconds * 60)); }
    void key(SDL_Keycode k, bool down, Uint16 mod = 0) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = k;
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        ev.key.keysym.mod = mod;
        SDL_PushEvent(&ev);
    }
    // A key pressed and let go, then two frames.
    void press(SDL_Keycode k, Uint16 mod = 0) {
        key(k, true, mod);
        key(k, false, mod);
        frames(2);
    }
    void wheel(float y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.y = (Sint32)y;
        ev.wheel.preciseY = y;
        SDL_PushEvent(&ev);
        frames(1);
    }
    GameObject* focus() { return h.e().input->focusedControl(); }
    std::string focusPath() { return focus() ? focus()->path() : "(none)"; }
};

bool shown(Harness& h, const std::string& path) {
    GameObject* o = h.find(path);
    return o && o->activeInHierarchy();
}

// Presses Tab until `path` has the focus (at most `limit` times).
bool tabTo(Player& p, const std::string& path, int limit = 20) {
    for (int i = 0; i < limit && p.focusPath() != path; ++i) p.press(SDLK_TAB);
    return p.focusPath() == path;
}

std::string savedWithRecords() {
    // Three records in every mode: the own records are longer than their list.
    std::map<std::string, int> keys{{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}};
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 3; ++k) keys["HIS" + std::to_string(m) + std::to_string(k)] = 9000 - 1000 * k + m;
    return test::savedDir(keys);
}

// With GRIMPAW_SHOTS_DIR set, the frame as drawn now.
void picture(Harness& h, const std::string& name) {
    if (!h.e().renderer) return;
    h.e().renderer->drawFrame(h.e());
    if (const char* dir = std::getenv("GRIMPAW_SHOTS_DIR")) {
        std::filesystem::create_directories(dir);
        h.e().renderer->savePNG(std::string(dir) + "/" + name + ".png");
    }
}

}  // namespace

// ---------------------------------------------------------------- focus

TEST(KeyboardFocus, ArrowsTabEnterAndEscapeWorkTheTitleAndTheMenuWithARing) {
    Harness h({}, 7, true);
    Player p{h};
    ASSERT_TRUE(p.pump);
    h.launchGame(1);
    EXPECT_FALSE(h.e().input->ringShown());
    p.press(SDLK_DOWN);  // the first key shows the focus where it starts, and does nothing else
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Start");
    EXPECT_TRUE(h.e().input->ringShown());
    EXPECT_FALSE(shown(h, "Run"));
    p.frames(40);
    EXPECT_GT(h.find("Title/Buttons/Start")->t.scale.x, 1.03f) << "the focused button grows as under the pointer";

    p.press(SDLK_DOWN);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Mode");
    int mode = GameManager::instance()->mode;
    p.press(SDLK_RETURN);
    EXPECT_EQ(GameManager::instance()->mode, (mode + 1) % 3) << "Enter presses the focused button";
    p.press(SDLK_SPACE);
    EXPECT_EQ(GameManager::instance()->mode, (mode + 2) % 3) << "and so does the Tap key";
    p.press(SDLK_UP);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Start");
    p.press(SDLK_TAB, KMOD_LSHIFT);
    std::string last = p.focusPath();
    EXPECT_NE(last, "Title/Buttons/Start") << "Shift+Tab from the first goes round to the last";
    p.press(SDLK_TAB);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Start");

    ASSERT_TRUE(tabTo(p, "Title/Buttons/Menu"));
    p.press(SDLK_RETURN);
    ASSERT_TRUE(shown(h, "Menu"));
    ASSERT_NE(p.focus(), nullptr);
    EXPECT_EQ(p.focus()->root()->name, "Menu") << "the focus moves into the panel that opened";
    picture(h, "focus_menu");

    // The name field: Enter starts the edit, the keys then type, Enter ends it.
    ASSERT_TRUE(tabTo(p, "Menu/NameField"));
    p.press(SDLK_RETURN);
    ASSERT_TRUE(h.find("Menu/NameField")->get<InputField>()->focused);
    EXPECT_FALSE(h.e().input->ringShown());
    h.e().input->textInput("Kuro");
    p.press(SDLK_DOWN);  // an arrow in the field moves nothing
    p.press(SDLK_RETURN);
    EXPECT_EQ(GameManager::instance()->playerName, "Kuro");

    p.press(SDLK_ESCAPE);
    EXPECT_FALSE(shown(h, "Menu"));
    EXPECT_TRUE(shown(h, "Title/Buttons"));

    // The pointer puts the ring away; the next key brings it back.
    h.e().input->pointerMove({0, -600});
    p.frames(1);
    EXPECT_FALSE(h.e().input->ringShown());
    p.press(SDLK_RIGHT);
    EXPECT_TRUE(h.e().input->ringShown());
    picture(h, "focus_title");
}

TEST(KeyboardFocus, EscapeOnTheTitleAsksWhetherToQuitInEveryLanguage) {
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        Harness h({}, 7, true);
        Player p{h};
        h.launchGame(language);
        p.press(SDLK_ESCAPE);
        ASSERT_TRUE(shown(h, "QuitConfirm"));
        auto texts = grimpaw::QuitConfirm::texts(language);
        EXPECT_EQ(h.find("QuitConfirm/Question")->get<Label>()->text, texts[0]);
        std::string missing;
        for (auto& t : texts)
            EXPECT_TRUE(h.e().renderer->fontCovers(h.find("QuitConfirm/Question")->get<Label>()->font.name, t, &missing)) << missing;
        p.press(SDLK_DOWN);
        EXPECT_EQ(p.focusPath(), "QuitConfirm/Stay") << "staying is where the focus starts";
        picture(h, "quit_confirm_" + std::to_string(language));
        p.press(SDLK_ESCAPE);
        EXPECT_FALSE(shown(h, "QuitConfirm")) << "Escape answers stay";
        EXPECT_FALSE(h.e().quitRequested());
        if (language != 1) continue;
        p.press(SDLK_ESCAPE);
        p.press(SDLK_RETURN);
        EXPECT_FALSE(shown(h, "QuitConfirm"));
        EXPECT_FALSE(h.e().quitRequested());
        p.press(SDLK_ESCAPE);
        p.press(SDLK_RIGHT);
        EXPECT_EQ(p.focusPath(), "QuitConfirm/Quit");
        p.press(SDLK_RETURN);
        EXPECT_TRUE(h.e().quitRequested());
    }
    // Elsewhere Escape asks nothing: on the results screen, or while the run starts.
    Harness h;
    Player p{h};
    h.launchGame(1);
    h.tap(h.find("Title/Buttons/Start"));
    p.frames(2);
    p.press(SDLK_ESCAPE);
    EXPECT_FALSE(shown(h, "QuitConfirm"));
}

// ---------------------------------------------------------------- lists and sliders

TEST(Lists, TheOwnRecordsScrollByWheelDragAndKeysWithinTheirEndsAndTheRowsFollowThePointer) {
    Harness h(savedWithRecords(), 7, true);
    Player p{h};
    h.load("Game");
    p.frames(2);
    h.tap(h.find("Title/Buttons/Ranking"));
    p.frames(1);
    h.tap(h.find("Ranking/Tabs/Btn5"));
    p.frames(2);
    auto* list = h.find("Ranking/Board/List")->get<ScrollView>();
    ASSERT_GT(list->maxScroll(), 400) << "four modes of records are longer than the list";
    GameObject* box = h.find("Ranking/Board/List/Box");
    GameObject* lastRow = box->children().back().get();
    GameObject* firstRow = box->children().front().get();

    // The wheel anywhere over the list, on a row that takes no pointer.
    Vec2 middle = h.find("Ranking/Board/List")->worldPos();
    h.e().input->pointerMove(middle);
    p.wheel(-1);
    EXPECT_FLOAT_EQ(list->scroll, Input::kWheelStep);
    p.wheel(2);
    EXPECT_FLOAT_EQ(list->scroll, 0) << "not past the top";
    for (int i = 0; i < 40; ++i) p.wheel(-1);
    EXPECT_FLOAT_EQ(list->scroll, list->maxScroll()) << "nor past the bottom";
    picture(h, "ranking_self_scrolled_end");
    // The last row is inside the list now.
    float viewBottom = middle.y - 290;
    EXPECT_GE(lastRow->worldPos().y - lastRow->t.size.y / 2, viewBottom - 0.5f);

    // A drag: the row under the pointer stays under it.
    p.press(SDLK_HOME);
    EXPECT_FLOAT_EQ(list->scroll, 0) << "Home goes to the top";
    Input& in = *h.e().input;
    Vec2 from = middle + Vec2{0, -150};
    float rowY = firstRow->worldPos().y;
    in.pointerMove(from);
    in.pointerDown(from);
    p.frames(1);
    for (int i = 1; i <= 10; ++i) {
        in.pointerMove(from + Vec2{0, 20.f * i});
        p.frames(1);
    }
    EXPECT_FLOAT_EQ(firstRow->worldPos().y - rowY, 200);
    in.pointerMove(from + Vec2{0, -400});  // back down past the top: held at the top
    p.frames(1);
    EXPECT_FLOAT_EQ(list->scroll, 0);
    in.pointerUp(from + Vec2{0, -400});
    p.frames(1);

    // Keys: End, Page Up, and Up and Down on the focused list.
    p.press(SDLK_END);
    EXPECT_FLOAT_EQ(list->scroll, list->maxScroll());
    p.press(SDLK_PAGEUP);
    EXPECT_NEAR(list->scroll, list->maxScroll() - 580 * 0.85f, 0.5f);
    ASSERT_TRUE(tabTo(p, "Ranking/Board/List"));
    float before = list->scroll;
    p.press(SDLK_DOWN);
    EXPECT_GT(list->scroll, before) << "Down scrolls the focused list";
    p.press(SDLK_END);
    p.press(SDLK_DOWN);  // at the end the focus moves on, out of the list
    EXPECT_EQ(p.focusPath(), "Ranking/Back");
}

TEST(Lists, ADragThatStartsOnAButtonScrollsAndDoesNotPressIt) {
    // A list holding a button that opens a question (anything a click visibly does).
    Harness h;
    Player p{h};
    h.loadText(R"({"name": "T", "roots": [
      {"name": "Q", "active": false, "components": [{"type": "QuitConfirm", "question": "Q/L", "quit": "Q/L", "stay": "Q/L"}],
       "children": [{"name": "L", "components": [{"type": "Label", "font": "jp_font"}]}]},
      {"name": "List", "size": [400, 300], "components": [{"type": "ScrollView", "content": "List/Box"}],
       "children": [{"name": "Box", "pos": [0, 150], "size": [400, 900], "pivot": [0.5, 1], "children": [
         {"name": "B", "pos": [0, -100], "size": [300, 100], "components": [
           {"type": "Image", "raycastTarget": true},
           {"type": "Button", "onClick": [{"target": "Q", "component": "QuitConfirm", "method": "Open"}]}]}]}]}]})");
    p.frames(1);
    auto* list = h.find("List")->get<ScrollView>();
    GameObject* b = h.find("List/Box/B");
    GameObject* q = h.find("Q");
    Input& in = *h.e().input;
    Vec2 at = b->worldPos();
    in.pointerMove(at);
    in.pointerDown(at);
    in.pointerMove(at + Vec2{0, 10});  // within the slop: still a press
    in.pointerMove(at + Vec2{0, 60});
    in.pointerUp(at + Vec2{0, 60});
    p.frames(1);
    EXPECT_FLOAT_EQ(list->scroll, 60);
    EXPECT_EQ(in.hitTest(at + Vec2{0, 60}), b) << "the button came along under the pointer";
    EXPECT_FALSE(q->activeSelf()) << "a drag presses nothing";
    in.tap(b);
    p.frames(1);
    EXPECT_TRUE(q->activeSelf()) << "a tap in place does";
}

TEST(Sliders, ArrowsAndTheWheelStepTheVolumesAndSaveThem) {
    Harness h({}, 7, true);
    Player p{h};
    h.launchGame(1);
    h.tap(h.find("Title/Buttons/Menu"));
    p.frames(1);
    h.tap(h.find("Menu/Settings"));
    p.frames(2);
    int music = h.e().settings->musicVolume;
    ASSERT_TRUE(tabTo(p, "Settings/MusicTrack"));
    p.press(SDLK_LEFT);
    p.frames(1);
    EXPECT_EQ(h.e().settings->musicVolume, music - 5);
    p.press(SDLK_RIGHT);
    p.press(SDLK_RIGHT);
    p.frames(1);
    EXPECT_EQ(h.e().settings->musicVolume, std::min(100, music + 5));
    EXPECT_EQ(h.e().store->GetInt(Settings::kMusicVolume), h.e().settings->musicVolume) << "saved";
    picture(h, "focus_slider");
    int effects = h.e().settings->effectsVolume;
    h.e().input->pointerMove(h.find("Settings/EffectsTrack")->worldPos() + Vec2{100, 0});
    p.wheel(-1);
    p.frames(2);
    EXPECT_EQ(h.e().settings->effectsVolume, effects - 5) << "the wheel steps it from where it was, not from the pointer";
}

// ---------------------------------------------------------------- the run

TEST(Cursor, ArrowsMoveItFasterTheLongerTheyAreHeldItSnapsToACatAndItsTapsReSimulate) {
    std::string dir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}});
    int score = -1;
    {
        Harness h(dir, 11);
        Player p{h};
        h.load("Game");
        p.frames(2);
        h.tap(h.find("Title/Buttons/Start"));
        for (int i = 0; i < 120 && !shown(h, "Run"); ++i) p.frames(1);
        p.run(5);
        Input& in = *h.e().input;
        p.press(SDLK_SPACE);  // shows the cursor, and taps where it is
        ASSERT_TRUE(in.cursorShown());
        EXPECT_FALSE(in.ringShown());
        Vec2 start = in.cursor();
        p.key(SDLK_LEFT, true);
        p.run(0.25f);
        float first = start.x - in.cursor().x;
        p.run(0.25f);
        float second = start.x - in.cursor().x - first;
        EXPECT_GT(first, 50);
        EXPECT_GT(second, first * 1.3f) << "held longer, it goes faster";
        p.key(SDLK_LEFT, false);
        p.frames(2);
        // Play on: moves toward the jar's pieces, a tap after each stop.
        SDL_Keycode ways[] = {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN};
        int snapped = 0;
        // (Until the last second: keys still pressed when the results open would press their buttons.)
        auto* run = h.find("Run")->get<grimpaw::RunController>();
        for (int i = 0; i < 60 && shown(h, "Run") && run->timeLeft > 1.5f; ++i) {
            SDL_Keycode k = ways[i % 6];
            p.key(k, true);
            p.frames(3 + i % 5);
            p.key(k, false);
            p.frames(2);
            // Where it stopped: on a piece's centre, or no piece within reach.
            GameObject* under = in.hitTest(in.cursor());
            if (under && under->get<PressTarget>() && std::hypot(under->worldPos().x - in.cursor().x,
                                                                under->worldPos().y - in.cursor().y) < 0.5f)
                ++snapped;
            p.press(SDLK_SPACE);
            p.frames(10);
            if (i == 10) {  // a pause, its overlay's focus moved about, and back by Escape
                p.press(SDLK_ESCAPE);
                ASSERT_TRUE(h.e().paused());
                p.press(SDLK_DOWN);
                p.press(SDLK_DOWN);
                EXPECT_TRUE(in.ringShown());
                p.press(SDLK_ESCAPE);
                ASSERT_FALSE(h.e().paused());
            }
        }
        EXPECT_GT(snapped, 5) << "a stopped cursor sits on a cat";

        for (int i = 0; i < 60 * 900 && !shown(h, "Results"); ++i) p.frames(1);
        ASSERT_TRUE(shown(h, "Results"));
        p.run(4);
        score = GameManager::instance()->score;
        EXPECT_GT(score, 0) << "the cursor's taps absorbed cats";
    }
    Harness h(dir, 3);
    auto kept = grimpaw::bestRun(*h.e().store, 0);
    ASSERT_TRUE(kept) << "the keyboard run is kept as a best run";
    EXPECT_EQ(kept->score, score);
    for (auto& f : kept->frames)
        for (auto& ev : f.events)
            EXPECT_TRUE(ev.kind == Input::Event::Move || ev.kind == Input::Event::Down || ev.kind == Input::Event::Up ||
                        ev.kind == Input::Event::Esc)
                << "the keys reach the run as touches (and Escape as itself), kind " << (int)ev.kind;
    h.load("Game");
    grimpaw::ReplayDriver d(*kept, false, false);
    for (int i = 0; i < 60 * 600 && d.state() != grimpaw::ReplayDriver::State::Finished &&
                    d.state() != grimpaw::ReplayDriver::State::Failed; ++i)
        h.e().frame(d.nextFrame(h.e()));
    EXPECT_EQ(d.state(), grimpaw::ReplayDriver::State::Finished) << d.error();
}

// The first launch: the story and its tutorial, whose demo cats are tapped with the cursor, then
// the run, all from the keyboard.
TEST(Cursor, TheStoryAndItsTutorialArePlayedWithTheKeysAlone) {
    Harness h(test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 0}}));
    Player p{h};
    h.load("Game");
    p.frames(2);
    p.press(SDLK_RETURN);  // shows the focus on start
    p.press(SDLK_RETURN);  // and presses it
    p.run(1);
    ASSERT_TRUE(shown(h, "Story"));
    Input& in = *h.e().input;
    int catTaps = 0;
    std::vector<uint64_t> tapped;
    for (int i = 0; i < 400 && !shown(h, "Run"); ++i) {
        // A demo cat not yet tapped: steer the cursor onto it and tap. Otherwise a tap off the
        // cats (Enter, or with the cursor shown, Space away from them) moves the story on.
        GameObject* cat = nullptr;
        for (const char* c : {"Story/Cat1", "Story/Cat2", "Story/Cat3"})
            if (GameObject* o = h.find(c); o && o->activeInHierarchy() && in.hitTest(o->worldPos()) == o &&
                                           std::find(tapped.begin(), tapped.end(), o->serial()) == tapped.end())
                cat = o;
        if (!in.cursorShown()) {
            p.press(SDLK_RETURN);
            p.frames(20);
            continue;
        }
        if (!cat) {
            if (GameObject* under = in.hitTest(in.cursor()); under && under->get<PressTarget>()) {
                p.key(SDLK_UP, true);
                p.frames(25);
                p.key(SDLK_UP, false);
                p.frames(1);
            }
            p.press(SDLK_SPACE);
            p.frames(20);
            continue;
        }
        Vec2 d = cat->worldPos() - in.cursor();
        if (std::hypot(d.x, d.y) > 1) {
            SDL_Keycode k = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? SDLK_RIGHT : SDLK_LEFT) : (d.y > 0 ? SDLK_UP : SDLK_DOWN);
            p.key(k, true);
            p.frames(std::clamp((int)(std::max(std::fabs(d.x), std::fabs(d.y)) / 12), 1, 8));
            p.key(k, false);
            p.frames(1);
            continue;
        }
        p.press(SDLK_SPACE);
        tapped.push_back(cat->serial());
        ++catTaps;
        p.frames(30);
    }
    EXPECT_TRUE(shown(h, "Run")) << "the tutorial led to the run";
    EXPECT_GE(catTaps, 2) << "its cats were tapped at the cursor";
}

// ---------------------------------------------------------------- a game controller

TEST(Gamepad, AControllerPluggedInWhileTheGameRunsPlaysStartPausesAndBBacksOut) {
    Harness h({}, 7, true);
    Player p{h};
    h.launchGame(1);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    p.frames(2);
    ASSERT_TRUE(h.logged("game controller connected")) << "opened as it arrived";
    SDL_Joystick* js = SDL_JoystickOpen(index);
    ASSERT_NE(js, nullptr);
    auto button = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(js, b, 1);
        p.frames(1);
        SDL_JoystickSetVirtualButton(js, b, 0);
        p.frames(2);
    };
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Start");
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Mode");
    // The stick moves the focus too, a step per push.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    p.frames(2);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 0);
    p.frames(2);
    EXPECT_EQ(p.focusPath(), "Title/Buttons/Collect");
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(shown(h, "Gallery"));
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(shown(h, "Gallery")) << "B backs out";

    // The Controls page takes a new button for Tap: X then taps, A no longer does.
    h.tap(h.find("Title/Buttons/Menu"));
    p.frames(1);
    h.tap(h.find("Menu/Controls"));
    p.frames(2);
    ASSERT_TRUE(tabTo(p, "Controls/Pad4"));
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(h.find("Controls")->get<grimpaw::ControlsPage>()->waiting(), 4);
    button(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(h.e().input->controls.buttons[4], SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(h.e().input->controls.buttons[0], SDL_CONTROLLER_BUTTON_DPAD_UP) << "the others keep theirs";
    EXPECT_EQ(h.find("Controls/Pad4/Label")->get<Label>()->text, "X");
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(h.find("Controls")->get<grimpaw::ControlsPage>()->waiting(), -1) << "A taps no more";
    button(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(h.find("Controls")->get<grimpaw::ControlsPage>()->waiting(), 4) << "X does";
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(h.e().input->controls.buttons[4], SDL_CONTROLLER_BUTTON_A) << "and A back again";
    p.press(SDLK_ESCAPE);
    p.press(SDLK_ESCAPE);
    ASSERT_FALSE(shown(h, "Menu"));

    h.tap(h.find("Title/Buttons/Start"));
    for (int i = 0; i < 120 && !shown(h, "Run"); ++i) p.frames(1);
    p.run(4);
    button(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(h.e().paused());
    EXPECT_TRUE(shown(h, "Pause/Overlay"));
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(h.e().paused()) << "B resumes";
    Vec2 at = h.e().input->cursor();
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    p.run(0.3f);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 0);
    p.frames(1);
    EXPECT_TRUE(h.e().input->cursorShown());
    EXPECT_GT(h.e().input->cursor().x, at.x + 60) << "the stick moves the cursor";
    picture(h, "cursor_run");

    SDL_JoystickClose(js);
    SDL_JoystickDetachVirtual(index);
    p.frames(2);
    EXPECT_TRUE(h.logged("game controller removed"));
}

// ---------------------------------------------------------------- the Controls page

TEST(ControlsPage, AKeyChosenThereIsUsedAndKeptAndTheReservedOnesAreRefused) {
    std::string dir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}});
    {
        Harness h(dir);
        Player p{h};
        h.load("Game");
        p.frames(2);
        h.tap(h.find("Title/Buttons/Menu"));
        p.frames(1);
        h.tap(h.find("Menu/Controls"));
        p.frames(2);
        ASSERT_TRUE(shown(h, "Controls"));
        auto* page = h.find("Controls")->get<grimpaw::ControlsPage>();
        EXPECT_EQ(h.find("Controls/Key4/Label")->get<Label>()->text, "Space");
        ASSERT_TRUE(tabTo(p, "Controls/Key4"));  // Tap
        p.press(SDLK_RETURN);
        EXPECT_EQ(page->waiting(), 4);
        p.press(SDLK_TAB);  // kept for moving the focus: refused, still waiting
        EXPECT_EQ(page->waiting(), 4);
        EXPECT_EQ(h.e().input->controls.keys[4], SDLK_SPACE);
        p.press(SDLK_z);
        EXPECT_EQ(page->waiting(), -1);
        EXPECT_EQ(h.e().input->controls.keys[4], SDLK_z);
        EXPECT_EQ(h.find("Controls/Key4/Label")->get<Label>()->text, "Z");
        // Escape while waiting keeps the old key and leaves the page open.
        p.press(SDLK_RETURN);
        p.press(SDLK_ESCAPE);
        EXPECT_EQ(page->waiting(), -1);
        EXPECT_TRUE(shown(h, "Controls"));
        EXPECT_EQ(h.e().input->controls.keys[4], SDLK_z);
        // The Back key given to Down's key: Down takes Back's old one, so no key does two things.
        ASSERT_TRUE(tabTo(p, "Controls/Key1"));
        p.press(SDLK_RETURN);
        p.press(SDLK_BACKSPACE);
        EXPECT_EQ(h.e().input->controls.keys[1], SDLK_BACKSPACE);
        EXPECT_EQ(h.e().input->controls.keys[5], SDLK_DOWN);
        p.press(SDLK_ESCAPE);
        EXPECT_FALSE(shown(h, "Controls"));
    }
    Harness h(dir);
    Player p{h};
    h.load("Game");
    p.frames(2);
    EXPECT_EQ(h.e().input->controls.keys[4], SDLK_z) << "kept for the next launch";
    p.press(SDLK_UP);
    ASSERT_EQ(p.focusPath(), "Title/Buttons/Start");
    p.press(SDLK_RIGHT);  // (reveals nothing new; the ring is up)
    int mode = GameManager::instance()->mode;
    ASSERT_TRUE(tabTo(p, "Title/Buttons/Mode"));
    p.press(SDLK_SPACE);
    EXPECT_EQ(GameManager::instance()->mode, mode) << "Space no longer taps";
    p.press(SDLK_z);
    EXPECT_NE(GameManager::instance()->mode, mode) << "Z does";
    // A damaged entry gives the defaults.
    h.e().store->SetString("CONTROLS", "1 2 three");
    EXPECT_EQ(Controls::load(*h.e().store), Controls::defaults());
}

TEST(ControlsPage, ListsTheControlsInEveryLanguage) {
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        Harness h({}, 7, true);
        Player p{h};
        h.launchGame(language);
        h.tap(h.find("Title/Buttons/Menu"));
        p.frames(1);
        EXPECT_EQ(h.find("Menu/Controls/Label")->get<Label>()->text, grimpaw::ControlsPage::texts(language)[0]);
        h.tap(h.find("Menu/Controls"));
        p.frames(2);
        auto texts = grimpaw::ControlsPage::texts(language);
        ASSERT_EQ(texts.size(), (size_t)grimpaw::ControlsPage::kTextCount);
        EXPECT_EQ(h.find("Controls/Name4")->get<Label>()->text, texts[7]);
        std::string missing;
        const std::string& font = h.find("Controls/Heading")->get<Label>()->font.name;
        for (auto& t : texts) EXPECT_TRUE(h.e().renderer->fontCovers(font, t, &missing)) << missing;
        p.press(SDLK_DOWN);
        picture(h, "controls_" + std::to_string(language));
    }
}
