// The game in a real window on a virtual X display (Xvfb, started here): Escape, the pause
// overlay and the settings are driven through SDL events as a player's keyboard and mouse give
// them, and a second launch opens the window as the first one left it, on the screen wholly,
// with and without a window manager.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/core/app.h"
#include "platform/core/audio.h"
#include "platform/core/input.h"
#include "platform/render/render.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "state/game_manager.h"

using namespace gp;
using gp::test::EnvVar;
using gp::test::Xvfb;

namespace {

// SDL2 has no call that lists its windows, so the ids are tried in turn. They count up from 1, as
// 0 is no window's id. The result is null while no window is open, which is why each long script
// first waits for it before a step pushes an event.
SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// Events as the keyboard and the mouse deliver them to the window.
void pushKeyState(SDL_Keycode key, bool down) {
    // Zeroed, so the fields not set below read as no modifier keys and no key repeat.
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(gameWindow());
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&ev);
}

// Press and release are queued back to back, so the key is not held for any time. A step that has
// to hold a key down over several frames calls pushKeyState itself, once for each half.
void pushKey(SDL_Keycode key) {
    pushKeyState(key, true);
    pushKeyState(key, false);
}

// Only the notice is queued. The real window keeps its state, so a loss of focus can be played
// without a second window to take it.
void pushWindowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(gameWindow());
    ev.window.event = what;
    SDL_PushEvent(&ev);
}

// A left click at a point of the canvas.
void pushClick(Engine& e, Vec2 canvas) {
    // The point goes through two scales: from the canvas to the renderer's output pixels, then to
    // window coordinates, which SDL mouse events carry. The two sizes can differ: with an output
    // 800 wide and a window 400 wide, pixel 600 becomes x = 600 * 400 / 800 = 300.
    SDL_Window* w = gameWindow();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    const Viewport& vp = e.renderer->viewport;
    Vec2 px = vp.toPixels(canvas);
    int x = (int)(px.x * ww / vp.outW), y = (int)(px.y * wh / vp.outH);
    SDL_Event ev{};
    // The motion goes ahead of the button, as with a real mouse, so the pointer is already at the
    // point when the press arrives.
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(w);
    ev.motion.x = x;
    ev.motion.y = y;
    SDL_PushEvent(&ev);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = SDL_GetWindowID(w);
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = x;
        b.button.y = y;
        SDL_PushEvent(&b);
    }
}

// Clicks the object's world position, whether or not it is active. When the path finds nothing,
// the ASSERT records the failure but leaves this function only: the script goes on to wait for its
// check.
void click(Engine& e, const std::string& path) {
    GameObject* o = e.find(path);
    ASSERT_NE(o, nullptr) << path;
    pushClick(e, o->worldPos());
}

// An object that is not found counts as not shown, so a check for !shown also holds for a mistyped
// path.
bool shown(Engine& e, const std::string& path) {
    GameObject* o = e.find(path);
    return o && o->activeInHierarchy();
}

// An SDL timer callback. The event code travels inside the pointer argument itself, so nothing has
// to be kept alive for it, and returning 0 keeps the timer from firing again.
Uint32 pushLater(Uint32, void* what) {
    pushWindowEvent((Uint8)(uintptr_t)what);
    return 0;
}

// A script of steps, one at a time: each acts, then waits until its check holds (checked every
// frame), within a time limit of the whole script.
struct Step {
    // Names the step in the timeout message.
    std::string what;
    // May be null, for a step that only waits.
    std::function<void(Engine&)> act;
    // May be null: the step is then over at the next call after its act.
    std::function<bool(Engine&)> until;
};

// A frame hook that carries its own position. It returns true while steps remain, and false once
// they are done or the time is up. The tests read at and failed after the run, so they must pass
// it by reference.
struct Script {
    std::vector<Step> steps;
    // Equals steps.size() only when the last step has been passed, so the tests compare the two to
    // see that nothing was left out.
    size_t at = 0;
    bool acted = false;
    std::string failed;
    // Set when the script is built, not at its first call, so the application's start-up counts
    // towards the limit too.
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    static constexpr double kLimitSeconds = 60;

    bool operator()(Engine& e) {
        // Keeps steps[at] in range for an empty script or a call after the end.
        if (at >= steps.size()) return false;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count() > kLimitSeconds) {
            failed = "timed out at: " + steps[at].what;
            return false;
        }
        Step& s = steps[at];
        // The call that acts never checks. The events it queued have yet to be handled, and a
        // check made at once could pass on the state from before them.
        if (!acted) {
            if (s.act) s.act(e);
            acted = true;
            return true;
        }
        if (s.until && !s.until(e)) return true;
        // The next step acts at the next call, so each step takes at least two calls. After the
        // last one the false comes at once, without a further frame.
        ++at;
        acted = false;
        return at < steps.size();
    }
};

Step wait(const std::string& what, std::function<bool(Engine&)> until) { return {what, nullptr, std::move(until)}; }

}  // namespace

TEST(DesktopWindow, UnderXvfbEscapePauseAndSettingsWorkAndASecondLaunchRestoresThem) {
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start (tools/setup installs it)";
    // Set after the server has started, since its display name is needed, and before runApp, since
    // SDL reads these variables when it starts. The dummy driver lets the volumes be tested
    // without a sound device.
    EnvVar display("DISPLAY", x.display), video("SDL_VIDEODRIVER", "x11"), audio("SDL_AUDIODRIVER", "dummy");
    // All three launches use this one directory, which is how the settings of one reach the next.
    std::string dir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}});
    AppOptions o;
    o.dataDir = dir;
    o.configFile = dir + "/no-config.json";
    o.seed = 7;
    o.seedGiven = true;
    o.scene = "Game";

    // Close to 9:16, as 400 * 16 / 9 is 711.1.
    constexpr int kWidth = 400, kHeight = 711;
    auto paused = [](Engine& e) { return e.paused() && shown(e, "Pause/Overlay"); };
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so testing for
    // nonzero accepts either kind of fullscreen.
    auto fullscreen = [] { return (SDL_GetWindowFlags(gameWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    Script first;
    first.steps = {
        wait("the title", [](Engine& e) { return shown(e, "Title/Buttons/Menu") && gameWindow(); }),
        {"menu", [](Engine& e) { click(e, "Title/Buttons/Menu"); }, [](Engine& e) { return shown(e, "Menu"); }},
        {"Escape closes the menu", [](Engine&) { pushKey(SDLK_ESCAPE); },
         [](Engine& e) { return !shown(e, "Menu") && shown(e, "Title/Buttons"); }},
        {"Escape on the title asks", [](Engine&) { pushKey(SDLK_ESCAPE); },
         [](Engine& e) { return shown(e, "QuitConfirm") && !e.paused(); }},
        {"and Escape again stays", [](Engine&) { pushKey(SDLK_ESCAPE); },
         [](Engine& e) { return !shown(e, "QuitConfirm") && shown(e, "Title/Buttons"); }},
        {"menu again", [](Engine& e) { click(e, "Title/Buttons/Menu"); }, [](Engine& e) { return shown(e, "Menu"); }},
        {"settings", [](Engine& e) { click(e, "Menu/Settings"); }, [](Engine& e) { return shown(e, "Settings"); }},
        {"music at a quarter",
         [](Engine& e) {
             // A quarter of the width left of the track's middle is a quarter of the way along it:
             // on a track 200 wide, 50 left of the middle is 50 from the left end, or 25%. The
             // exact comparison with 0.25f works because a float holds that value exactly.
             GameObject* t = e.find("Settings/MusicTrack");
             pushClick(e, t->worldPos() + Vec2{-t->t.size.x / 4, 0});
         },
         [](Engine& e) { return e.settings->musicVolume == 25 && e.audio->musicMaster == 0.25f; }},
        {"effects muted", [](Engine& e) { click(e, "Settings/EffectsMute"); },
         [](Engine& e) { return e.settings->effectsMuted && e.audio->effectsMaster == 0; }},
        {"fullscreen on", [](Engine& e) { click(e, "Settings/Fullscreen"); },
         [&](Engine& e) { return fullscreen() && e.find("Settings/Fullscreen/Label")->get<Label>()->text == "On"; }},
        {"and off", [](Engine& e) { click(e, "Settings/Fullscreen"); },
         [&](Engine& e) { return !fullscreen() && e.find("Settings/Fullscreen/Label")->get<Label>()->text == "Off"; }},
        {"Escape closes the settings", [](Engine&) { pushKey(SDLK_ESCAPE); },
         [](Engine& e) { return !shown(e, "Settings") && shown(e, "Menu"); }},
        {"and then the menu", [](Engine&) { pushKey(SDLK_ESCAPE); }, [](Engine& e) { return !shown(e, "Menu"); }},
        {"a size of the player's", [](Engine&) { SDL_SetWindowSize(gameWindow(), kWidth, kHeight); },
         [](Engine& e) { return e.settings->window && e.settings->window->w == kWidth; }},
        {"a run", [](Engine& e) { click(e, "Title/Buttons/Start"); },
         [](Engine& e) { return shown(e, "Run") && e.clock.time > 0; }},
        wait("play", [t0 = std::make_shared<double>(-1)](Engine& e) {
            // The first call notes the game clock, with -1 standing for not yet noted, and the
            // wait is for 4 seconds of game time, not of real time. The value sits behind a
            // shared_ptr because a plain capture could not be changed in a lambda that is not
            // mutable.
            if (*t0 < 0) *t0 = e.clock.time;
            return e.clock.time - *t0 > 4;
        }),
        {"Escape pauses the run", [](Engine&) { pushKey(SDLK_ESCAPE); }, paused},
        {"Resume", [](Engine& e) { click(e, "Pause/Overlay/Resume"); }, [](Engine& e) { return !e.paused(); }},
        {"P pauses", [](Engine&) { pushKey(SDLK_p); }, paused},
        {"P resumes", [](Engine&) { pushKey(SDLK_p); }, [](Engine& e) { return !e.paused(); }},
        {"the window loses focus, and has it back a moment later",
         [](Engine&) {
             // The return of focus comes from a timer 300 ms later, so the loss gets frames of its
             // own. Queued together, the two could be handled in one go. The step ends as soon as
             // the pause shows, which may be before the timer fires.
             pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
             SDL_AddTimer(300, pushLater, (void*)(uintptr_t)SDL_WINDOWEVENT_FOCUS_GAINED);
         },
         paused},
        {"back to the title", [](Engine& e) { click(e, "Pause/Overlay/Back"); },
         [](Engine& e) { return !e.paused() && shown(e, "Title/Buttons/Menu") && !shown(e, "Run"); }},
        {"menu to quit", [](Engine& e) { click(e, "Title/Buttons/Menu"); }, [](Engine& e) { return shown(e, "Menu"); }},
        {"settings to quit", [](Engine& e) { click(e, "Menu/Settings"); }, [](Engine& e) { return shown(e, "Settings"); }},
        {"Quit", [](Engine& e) { click(e, "Settings/Quit"); }, [](Engine& e) { return e.quitRequested(); }},
    };
    // Without std::ref the hook would be a copy, and first.at and first.failed would still hold
    // their starting values here.
    EXPECT_EQ(runApp(o, {std::ref(first)}), 0);
    EXPECT_EQ(first.failed, "");
    // An ASSERT, since the second launch checks what the steps of the whole first script have set.
    ASSERT_EQ(first.at, first.steps.size());

    // The second launch: the window's size and the volumes as the first left them. It goes
    // fullscreen and is closed so.
    Script second;
    // These starting values, and the -1 of the volumes, differ from the expected ones, so the
    // checks below fail if the reading step never ran.
    int w = 0, h = 0;
    float music = -1, effects = -1;
    second.steps = {
        {"as it was left",
         [&](Engine& e) {
             // Read before the F11 step, which changes the window's size.
             SDL_GetWindowSize(gameWindow(), &w, &h);
             music = e.audio->musicMaster;
             effects = e.audio->effectsMaster;
         },
         nullptr},
        {"F11", [](Engine&) { pushKey(SDLK_F11); }, [&](Engine&) { return fullscreen(); }},
        {"the window is closed", [](Engine&) {
             // The step after this one waits for something that never holds, so the run has to end
             // through this event. If it did not, the script would time out and set failed.
             SDL_Event q{};
             q.type = SDL_QUIT;
             SDL_PushEvent(&q);
         }, nullptr},
        wait("closing", [](Engine&) { return false; }),
    };
    EXPECT_EQ(runApp(o, {std::ref(second)}), 0);
    // There is no check of second.at here: its last step never completes, so it stops one short of
    // the end.
    EXPECT_EQ(second.failed, "");
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_FLOAT_EQ(music, 0.25f);
    EXPECT_FLOAT_EQ(effects, 0.f);

    // The third: fullscreen from the start.
    bool fullAtStart = false;
    Script third;
    // The step acts at the hook's first call, before any key or click is sent, so fullscreen can
    // only come from the start-up.
    third.steps = {{"fullscreen", [&](Engine&) { fullAtStart = fullscreen(); }, nullptr}};
    EXPECT_EQ(runApp(o, {std::ref(third)}), 0);
    EXPECT_TRUE(fullAtStart);
}

// The keyboard alone, in a real window: the focus ring over the title, the menu and the Controls
// page, a run played with the cursor and paused, and the quit question.
TEST(DesktopWindow, UnderXvfbTheKeyboardAloneGoesEverywhereAndQuits) {
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start (tools/setup installs it)";
    EnvVar display("DISPLAY", x.display), video("SDL_VIDEODRIVER", "x11"), audio("SDL_AUDIODRIVER", "dummy");
    std::string dir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}});
    AppOptions o;
    o.dataDir = dir;
    o.configFile = dir + "/no-config.json";
    o.seed = 7;
    o.seedGiven = true;
    o.scene = "Game";
    auto focusIs = [](const std::string& path) {
        // The returned check keeps its own copy of the path, as it is called long after this
        // lambda has returned. Having no focused control counts as false.
        return [path](Engine& e) { return e.input->focusedControl() && e.input->focusedControl()->path() == path; };
    };
    // Tab until `path` has the focus, a key every few frames.
    auto tabTo = [focusIs](const std::string& path) {
        // The keys are sent from the check, not from an act, because the number of presses needed
        // is not known. Calls 4, 8, 12 and so on without the focus push a Tab, which leaves frames
        // between them for the focus to move. Looking first means no key is sent once the focus is
        // there, so it is not overshot.
        return Step{"Tab to " + path, nullptr, [focusIs, path, n = std::make_shared<int>(0)](Engine& e) {
                        if (focusIs(path)(e)) return true;
                        if (++*n % 4 == 0) pushKey(SDLK_TAB);
                        return false;
                    }};
    };
    // Written by the Space step and read by the next one, which measures the cursor's travel from
    // it.
    Vec2 cursorFrom;
    Script s;
    s.steps = {
        wait("the title", [](Engine& e) { return shown(e, "Title/Buttons/Menu") && gameWindow(); }),
        {"an arrow shows the focus", [](Engine&) { pushKey(SDLK_DOWN); },
         [focusIs](Engine& e) { return focusIs("Title/Buttons/Start")(e) && e.input->ringShown(); }},
        tabTo("Title/Buttons/Menu"),
        {"Enter opens the menu", [](Engine&) { pushKey(SDLK_RETURN); }, [](Engine& e) { return shown(e, "Menu"); }},
        tabTo("Menu/Controls"),
        {"and the Controls page", [](Engine&) { pushKey(SDLK_RETURN); }, [](Engine& e) { return shown(e, "Controls"); }},
        {"Escape closes it", [](Engine&) { pushKey(SDLK_ESCAPE); },
         [](Engine& e) { return !shown(e, "Controls") && shown(e, "Menu"); }},
        {"and the menu", [](Engine&) { pushKey(SDLK_ESCAPE); }, [](Engine& e) { return !shown(e, "Menu"); }},
        tabTo("Title/Buttons/Start"),
        {"a run", [](Engine&) { pushKey(SDLK_RETURN); }, [](Engine& e) { return shown(e, "Run") && e.clock.time > 0; }},
        wait("play", [t0 = std::make_shared<double>(-1)](Engine& e) {
            if (*t0 < 0) *t0 = e.clock.time;
            return e.clock.time - *t0 > 4;
        }),
        {"Space shows the cursor", [](Engine&) { pushKey(SDLK_SPACE); },
         [&](Engine& e) {
             // Overwritten at each call, so it ends up as the position in the frame where the
             // cursor was found shown.
             cursorFrom = e.input->cursor();
             return e.input->cursorShown();
         }},
        {"Right held moves it", [](Engine&) { pushKeyState(SDLK_RIGHT, true); },
         [&](Engine& e) { return e.input->cursor().x > cursorFrom.x + 100; }},
        {"and let go", [](Engine&) { pushKeyState(SDLK_RIGHT, false); }, nullptr},
        {"Escape pauses", [](Engine&) { pushKey(SDLK_ESCAPE); }, [](Engine& e) { return e.paused(); }},
        tabTo("Pause/Overlay/Resume"),
        {"Enter resumes", [](Engine&) { pushKey(SDLK_RETURN); }, [](Engine& e) { return !e.paused(); }},
        {"P pauses", [](Engine&) { pushKey(SDLK_p); }, [](Engine& e) { return e.paused(); }},
        tabTo("Pause/Overlay/Back"),
        {"back to the title", [](Engine&) { pushKey(SDLK_RETURN); },
         [](Engine& e) { return shown(e, "Title/Buttons/Menu") && !shown(e, "Run"); }},
        {"Escape asks", [](Engine&) { pushKey(SDLK_ESCAPE); }, [](Engine& e) { return shown(e, "QuitConfirm"); }},
        {"Right to Quit", [](Engine&) { pushKey(SDLK_RIGHT); }, focusIs("QuitConfirm/Quit")},
        {"Enter quits", [](Engine&) { pushKey(SDLK_RETURN); }, [](Engine& e) { return e.quitRequested(); }},
    };
    EXPECT_EQ(runApp(o, {std::ref(s)}), 0);
    EXPECT_EQ(s.failed, "");
    EXPECT_EQ(s.at, s.steps.size());
}

// ---------------------------------------------------------------- the window's place

namespace gp {
// GoogleTest finds this by the argument's namespace, so it has to be in gp beside ScreenRect. A
// failed comparison then prints as, say, 200,150 400x711 instead of raw bytes.
void PrintTo(const ScreenRect& r, std::ostream* os) { *os << r.x << "," << r.y << " " << r.w << "x" << r.h; }
}  // namespace gp

namespace {

// A small window manager (openbox) on the display, stopped when the object goes.
struct WindowManager {
    // Stays at -1 if fork fails. The tests for pid > 0 matter, because kill with -1 would signal
    // every process this user may signal.
    pid_t pid = -1;
    explicit WindowManager(const std::string& display) {
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            freopen("/dev/null", "w", stderr);
            execlp("openbox", "openbox", (char*)nullptr);
            // Reached only if openbox could not be run. _exit ends the child at once, so it
            // neither goes on with the tests nor runs the parent's exit handlers.
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));  // it takes the display
    }
    // With WNOHANG, waitpid gives 0 only while the child is still alive. A child whose exec failed
    // has ended and gives its pid instead.
    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waits for the process to end, so no zombie is left and it is gone before the caller
            // moves on.
            waitpid(pid, nullptr, 0);
        }
    }
};

SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// One launch in a real window: where the window's own area is once it has settled.
ScreenRect launchAndLook(const AppOptions& o, bool again = true) {
    // Stays at -1 if no window is found, which matches no expected place.
    ScreenRect seen{-1, -1, -1, -1};
    auto since = std::chrono::steady_clock::now();
    bool opened = false;
    auto hook = [&](Engine&) {
        opened = true;
        // The time counts from before runApp, so a slow start uses up part of it. Until it has
        // passed, the window may still be moving to its final place.
        if (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(1300)) return true;
        if (SDL_Window* w = theWindow()) {
            SDL_GetWindowPosition(w, &seen.x, &seen.y);
            SDL_GetWindowSize(w, &seen.w, &seen.h);
        }
        return false;
    };
    // The hook is passed by value, unlike the scripts above: it captures by reference, so its
    // results land in the variables here.
    int rc = runApp(o, {hook});
    // On a machine under load the X server now and then refuses a connection at once: once more.
    if (rc != 0 && !opened && again) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Tried again only when the run failed before its first frame. A failure after that is
        // reported, and the false stops a second retry.
        return launchAndLook(o, false);
    }
    EXPECT_EQ(rc, 0);
    return seen;
}

}  // namespace

TEST(DesktopWindow, OpensWhereItWasLeftAcrossLaunchesAndWhollyOnTheScreenWithAndWithoutAWindowManager) {
    // Each pass starts its own X server, so no window or manager is carried over from the other.
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        test::Xvfb x;  // 1280 x 1024
        ASSERT_TRUE(x.start()) << "Xvfb did not start (tools/setup installs it)";
        test::EnvVar display("DISPLAY", x.display), video("SDL_VIDEODRIVER", "x11"), audio("SDL_AUDIODRIVER", "dummy");
        // Declared after x and so destroyed before it: the manager is stopped while its display is
        // still up.
        std::optional<WindowManager> wm;
        if (managed) {
            wm.emplace(x.display);
            ASSERT_TRUE(wm->running()) << "openbox did not start (tools/setup test installs it)";
        }
        AppOptions o;
        o.scene = "Game";
        o.seed = 7;
        o.seedGiven = true;

        // Where the player left it: three launches open it on the same pixel, and it is saved
        // as it was read.
        o.dataDir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}, {Settings::kWindowX, 200},
                                    {Settings::kWindowY, 150}, {Settings::kWindowW, 400}, {Settings::kWindowH, 711}});
        o.configFile = o.dataDir + "/no-config.json";
        ScreenRect first = launchAndLook(o);
        EXPECT_EQ(first.w, 400);
        EXPECT_EQ(first.h, 711);
        // Exact only without a manager, which may put a frame around the window or place it
        // elsewhere. Under openbox the first launch is the measure for the later ones.
        if (!managed) EXPECT_EQ(first, (ScreenRect{200, 150, 400, 711}));
        for (int launch = 2; launch <= 3; ++launch) {
            SCOPED_TRACE(launch);
            // Launches after the first start from what the one before saved, so an error of a few
            // pixels in reading or placing would add up here.
            EXPECT_EQ(launchAndLook(o), first);
            Log log;
            log.quiet = true;
            // Opened inside the loop, so it is closed again before the next launch uses the same
            // file.
            Store saved(o.dataDir + "/save.db", log);
            EXPECT_EQ(saved.GetInt(Settings::kWindowX), 200);
            EXPECT_EQ(saved.GetInt(Settings::kWindowY), 150);
        }

        // Left with its lower part below the screen and past its right edge: it comes up whole.
        o.dataDir = test::savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}, {Settings::kWindowX, 1000},
                                    {Settings::kWindowY, 600}, {Settings::kWindowW, 400}, {Settings::kWindowH, 711}});
        // Derived again, because dataDir now names a new directory.
        o.configFile = o.dataDir + "/no-config.json";
        ScreenRect r = launchAndLook(o);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        // As saved, the right edge would be at 1000 + 400 = 1400 and the lower one at 600 + 711 =
        // 1311. To fit, x may be at most 880 and y at most 313.
        EXPECT_LE(r.x + r.w, 1280);
        EXPECT_LE(r.y + r.h, 1024);
        // The window has to be moved, not shrunk, as its full size fits on the screen.
        EXPECT_EQ(r.w, 400);
        EXPECT_EQ(r.h, 711);
        EXPECT_EQ(launchAndLook(o), r) << "and stays there";
    }
}
