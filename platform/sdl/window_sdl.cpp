// The desktop window: SDL events into the engine's input, fullscreen toggles, pause while the
// window is minimised or without focus, and text input with IME composition for the focused field.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/app.h"
#include "platform/storage/assets.h"
#include "platform/core/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_description.h"
#include "platform/core/input.h"
#include "platform/render/render.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "platform/core/window.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/phone_web.h"
#endif

namespace gp {

namespace {

// SDL's keyboard, text, wheel and game-controller events into the engine's input: the same for
// a window and for headless tests (EventPump). Keys and controller buttons go through the
// player's controls (Input::controls); Enter, Tab, Escape and the page keys are fixed.
class SdlInputFeed {
public:
    std::function<void()> toggleFullscreen;  // F11 and Alt+Enter (a window only)
    bool composing = false;                   // the IME composes: Enter, Backspace, Escape are its own

    ~SdlInputFeed() {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    }

    // True when it was one of its events.
    bool handle(Engine& e, const SDL_Event& ev) {
        Input& in = *e.input;
        switch (ev.type) {
            case SDL_KEYDOWN: key(e, in, ev.key, true); return true;
            case SDL_KEYUP: key(e, in, ev.key, false); return true;
            case SDL_TEXTINPUT:
                composing = false;
                in.textInput(ev.text.text);
                return true;
            case SDL_TEXTEDITING:
                composing = ev.edit.text[0] != 0;
                in.textEditing(ev.edit.text, ev.edit.start);
                return true;
            case SDL_TEXTEDITING_EXT:
                composing = ev.editExt.text && ev.editExt.text[0] != 0;
                in.textEditing(ev.editExt.text ? ev.editExt.text : "", ev.editExt.start);
                if (ev.editExt.text) SDL_free(ev.editExt.text);
                return true;
            case SDL_MOUSEWHEEL:
                in.wheel(ev.wheel.preciseY);
                return true;
            // Game controllers come and go while the game runs (each is opened as it arrives,
            // those present at the start included); any of them plays.
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (pads_.count(id)) SDL_GameControllerClose(pad);
                    else {
                        pads_[id] = pad;
                        e.log.info(std::string("game controller connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
                    }
                }
                return true;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                    in.stick(0, 0);
                    e.log.info("game controller removed");
                }
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
                int b = ev.cbutton.button;
                if (in.capturing()) {
                    if (down) in.capture(-1, b);
                    return true;
                }
                if (int a = in.controls.actionOfButton(b); a >= 0) in.action((Action)a, down);
                return true;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = ev.caxis.value / 32767.f;
                else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = ev.caxis.value / 32767.f;
                else return true;
                in.stick(stickX_, stickY_);
                return true;
            default:
                return false;
        }
    }

private:
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float stickX_ = 0, stickY_ = 0;

    void key(Engine&, Input& in, const SDL_KeyboardEvent& k, bool down) {
        SDL_Keycode code = k.keysym.sym;
        Uint16 mod = k.keysym.mod;
        bool repeat = k.repeat != 0;
        if (down && (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (mod & KMOD_ALT)))) {
            if (!repeat && toggleFullscreen) toggleFullscreen();
            return;
        }
        // The Controls page waits for a key: it takes the next one (Escape: none, keep the old).
        if (in.capturing()) {
            if (down && !repeat) in.capture(code == SDLK_ESCAPE ? -1 : (int)code, -1);
            return;
        }
        // Escape: ends the edit of a focused field, else backs out (closes the panel on top,
        // pauses the run); the IME takes it while it composes.
        if (code == SDLK_ESCAPE) {
            if (down && !composing && !repeat) in.keyEscape();
            return;
        }
        if (in.focused) {  // typing in a text field
            if (!down) {  // a key held from before the field took the focus is let go
                if (int a = in.controls.actionOfKey((int)code); a >= 0) in.action((Action)a, false);
                return;
            }
            if (code == SDLK_v && (mod & (KMOD_CTRL | KMOD_GUI))) {
                if (char* clip = SDL_GetClipboardText()) {
                    if (*clip) in.textInput(clip);
                    SDL_free(clip);
                }
                return;
            }
            if (composing) return;  // while the IME composes, Enter and Backspace are its own
            if (code == SDLK_BACKSPACE) in.keyBackspace();
            else if (code == SDLK_RETURN || code == SDLK_KP_ENTER) in.keyEnter();
            else if (code == SDLK_TAB) in.action((mod & KMOD_SHIFT) ? Action::Previous : Action::Next, true, repeat);
            return;
        }
        switch (code) {
            case SDLK_TAB: in.action((mod & KMOD_SHIFT) ? Action::Previous : Action::Next, down, repeat); return;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: in.action(Action::Tap, down, repeat); return;
            case SDLK_PAGEUP: in.action(Action::PageUp, down, repeat); return;
            case SDLK_PAGEDOWN: in.action(Action::PageDown, down, repeat); return;
            case SDLK_HOME: in.action(Action::Home, down, repeat); return;
            case SDLK_END: in.action(Action::End, down, repeat); return;
            default: break;
        }
        if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;  // shortcuts of the desktop
        if (int a = in.controls.actionOfKey((int)code); a >= 0) in.action((Action)a, down, repeat);
    }
};

// A user's own controller mappings, beside the configuration (SDL's database is built in).
void addUserControllerMappings(Engine& e) {
    std::string dir = xdgDir("XDG_CONFIG_HOME", ".config");
    if (dir.empty()) return;
    std::string file = dir + "/gamecontrollerdb.txt";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    int n = SDL_GameControllerAddMappingsFromFile(file.c_str());
    if (n < 0) e.log.info("cannot read the controller mappings in " + file + ": " + SDL_GetError());
    else e.log.info("controller mappings read from " + file + ": " + std::to_string(n));
}

class SdlEventPump : public EventPump {
public:
    void pump(Engine& e) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) feed_.handle(e, ev);
    }

private:
    SdlInputFeed feed_;
};

std::vector<ScreenRect> usableDisplays() {
    std::vector<ScreenRect> displays;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) == 0) displays.push_back({b.x, b.y, b.w, b.h});
    }
    return displays;
}

class SdlWindow : public Window {
public:
    SdlWindow(Engine& e, SDL_Window* w, bool checkFrame) : e_(e), win_(w), frameCheckDue_(checkFrame) {
        feed_.toggleFullscreen = [this] { setFullscreen(e_, !isFullscreen()); };
        const char* drv = SDL_GetCurrentVideoDriver();
        framePlaced_ = drv && std::string(drv) == "x11";
        openedAt_ = SDL_GetTicks();
    }
    ~SdlWindow() override {
        if (textOn_) SDL_StopTextInput();
        e_.renderer.reset();  // the renderer belongs to this window
        if (win_) SDL_DestroyWindow(win_);
    }

    bool pump(Engine& e) override {
        syncTextInput(e);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (!handle(e, ev)) return false;
        }
        syncTextInput(e);
        if (frameCheckDue_) checkFrameOnScreen();
        if (placeChanged_ && SDL_GetTicks() - placeChangedAt_ >= kPlaceSaveDelayMs) rememberPlace();
        return true;
    }

    bool paused() const override { return minimised_ || !focused_; }

    void waitEvent(int ms) override {
        SDL_WaitEventTimeout(nullptr, ms);  // leaves the event for the next pump
    }

    void applyFullscreen(bool on) override {
        if (on == isFullscreen()) return;
        if (on) keepWindowedPlace();  // the place to come back to, and to open at next time
        SDL_SetWindowFullscreen(win_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (e_.renderer) e_.renderer->invalidate();
    }

    bool isFullscreen() const override {
        return SDL_GetWindowFlags(win_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void rememberPlace() override {
        placeChanged_ = false;
        if (!keepWindowedPlace()) return;
        if (e_.store) e_.settings->save(*e_.store);
    }

private:
    // A move or resize is saved once the window has kept still this long, not at every step of
    // a drag.
    static constexpr Uint32 kPlaceSaveDelayMs = 500;
    // How long the window waits for a window manager's frame before it takes it has none.
    static constexpr Uint32 kFrameWaitMs = 1000;

    // The window manager's frame around the window (title bar and borders), in points; none
    // without a window manager.
    struct Borders {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    Borders borders() const {
        Borders b;
        if (SDL_GetWindowBordersSize(win_, &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
        return b;
    }

    // The place as the window was opened at: SDL reports where the window's own area is, but on
    // X11 a position given at creation is where the window manager puts the frame's corner, the
    // title bar above the window's area. The place kept is the frame's corner there, so the
    // window opens again exactly where it was; elsewhere the window's own corner.
    ScreenRect openingPlace() const {
        ScreenRect r;
        SDL_GetWindowPosition(win_, &r.x, &r.y);
        SDL_GetWindowSize(win_, &r.w, &r.h);
        if (framePlaced_) {
            Borders b = borders();
            r.x -= b.left;
            r.y -= b.top;
        }
        return r;
    }

    // Copies the window's place into the settings while it is an ordinary window (not
    // fullscreen, maximised or minimised). False when it is not one.
    bool keepWindowedPlace() {
        Uint32 f = SDL_GetWindowFlags(win_);
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
            return false;
        e_.settings->window = openingPlace();
        return true;
    }

    // Once the window manager has framed the window (or a moment has passed without one), a
    // window whose frame is partly off the screen is brought wholly onto it: the place it opened
    // at was checked without the frame, which is known only now.
    void checkFrameOnScreen() {
        Borders b = borders();
        bool framed = b.top || b.left || b.bottom || b.right;
        if (!framed && SDL_GetTicks() - openedAt_ < kFrameWaitMs) return;
        frameCheckDue_ = false;
        if (SDL_GetWindowFlags(win_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))
            return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(win_, &x, &y);
        SDL_GetWindowSize(win_, &w, &h);
        ScreenRect frame{x - b.left, y - b.top, w + b.left + b.right, h + b.top + b.bottom};
        ScreenRect fit = placeOnScreen(frame, usableDisplays());
        if (fit == frame) return;
        int cw = std::max(Settings::kMinWindowW, fit.w - b.left - b.right);
        int ch = std::max(Settings::kMinWindowH, fit.h - b.top - b.bottom);
        if (cw != w || ch != h) SDL_SetWindowSize(win_, cw, ch);
        // A move asks for the frame's corner on X11 and for the window's own corner elsewhere.
        if (framePlaced_) SDL_SetWindowPosition(win_, fit.x, fit.y);
        else SDL_SetWindowPosition(win_, fit.x + b.left, fit.y + b.top);
        placeChanged();
    }

    void placeChanged() {
        placeChanged_ = true;
        placeChangedAt_ = SDL_GetTicks();
    }

    // Window points to canvas units, through the renderer's output pixels (HiDPI) and viewport.
    Vec2 toCanvas(float wx, float wy) const {
        if (!e_.renderer) return {wx, wy};
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win_, &ww, &wh);
        const Viewport& vp = e_.renderer->viewport;
        float sx = (float)vp.outW / std::max(1, ww), sy = (float)vp.outH / std::max(1, wh);
        return vp.toCanvas({wx * sx, wy * sy});
    }
    // Touch positions come normalised to the window.
    Vec2 touchToCanvas(float nx, float ny) const {
        if (!e_.renderer) return {nx, ny};
        const Viewport& vp = e_.renderer->viewport;
        return vp.toCanvas({nx * vp.outW, ny * vp.outH});
    }

    void setPaused(bool minimised, bool focused) {
        bool was = paused();
        minimised_ = minimised;
        focused_ = focused;
        if (paused() != was && e_.audio) e_.audio->pauseAll(paused());
        if (paused() && !was && e_.input) e_.input->focusLost();
    }

    // SDL text input (and so the IME) is on only while a text field has focus.
    void syncTextInput(Engine& e) {
#ifdef __EMSCRIPTEN__
        webSyncTextInput(e);  // the page's text input over the field, for a phone's keyboard
#endif
        bool want = e.input && e.input->wantsTextInput();
        if (want != textOn_) {
            if (want) SDL_StartTextInput();
            else SDL_StopTextInput();
            textOn_ = want;
            feed_.composing = false;
        }
        if (textOn_ && e.renderer && e.renderer->caretShown) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(win_, &ww, &wh);
            const Viewport& vp = e.renderer->viewport;
            float sx = (float)std::max(1, ww) / vp.outW, sy = (float)std::max(1, wh) / vp.outH;
            const auto& c = e.renderer->caretRect;
            SDL_Rect r{(int)(c.x * sx), (int)(c.y * sy), std::max(1, (int)(c.w * sx)), std::max(1, (int)(c.h * sy))};
            if (r.x != lastCaret_.x || r.y != lastCaret_.y || r.h != lastCaret_.h) {
                SDL_SetTextInputRect(&r);
                lastCaret_ = r;
            }
        }
    }

    bool handle(Engine& e, const SDL_Event& ev) {
        Input& in = *e.input;
        switch (ev.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: setPaused(true, focused_); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (e.renderer) e.renderer->invalidate();
                        setPaused(false, focused_);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (e.renderer) e.renderer->invalidate();
                        placeChanged();
                        break;
                    case SDL_WINDOWEVENT_MOVED: placeChanged(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(minimised_, false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(minimised_, true); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // Paused frames are not drawn by the loop; repaint what was there.
                        if (e.renderer) e.renderer->invalidate();
                        if (paused() && !minimised_ && e.renderer && e.drawEnabled()) e.renderer->drawFrame(e);
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                in.pointerMove(toCanvas((float)ev.button.x, (float)ev.button.y));
                in.pointerDown(toCanvas((float)ev.button.x, (float)ev.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                in.pointerUp(toCanvas((float)ev.button.x, (float)ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                in.pointerMove(toCanvas((float)ev.motion.x, (float)ev.motion.y));
                break;
            // Touch: the newest finger is the pointer, so a second thumb can tap while the first
            // still rests on the glass.
            case SDL_FINGERDOWN:
                finger_ = ev.tfinger.fingerId;
                fingerDown_ = true;
                in.pointerMove(touchToCanvas(ev.tfinger.x, ev.tfinger.y));
                in.pointerDown(touchToCanvas(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (fingerDown_ && ev.tfinger.fingerId == finger_) in.pointerMove(touchToCanvas(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (fingerDown_ && ev.tfinger.fingerId == finger_) {
                    fingerDown_ = false;
                    in.pointerUp(touchToCanvas(ev.tfinger.x, ev.tfinger.y));
                }
                break;
            default:
                feed_.handle(e, ev);
                break;
        }
        return true;
    }

    SdlInputFeed feed_;
    Engine& e_;
    SDL_Window* win_;
    bool frameCheckDue_ = false;  // the frame's place is still to be checked (see checkFrameOnScreen)
    bool framePlaced_ = false;    // X11: a position given places the frame's corner
    Uint32 openedAt_ = 0;
    bool placeChanged_ = false;  // moved or resized since the place was last saved
    Uint32 placeChangedAt_ = 0;
    bool minimised_ = false, focused_ = true;
    bool textOn_ = false;
    SDL_Rect lastCaret_{-1, -1, 0, 0};
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

void setIcon(Engine& e, SDL_Window* w) {
    if (!e.assets || !e.assets->hasSprite("icon")) return;
    std::ifstream f(e.assets->spritePath("icon"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string data = ss.str();
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), (int)data.size());
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 256, 256) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return;
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
}

}  // namespace

std::unique_ptr<Window> Window::open(Engine& e, bool fullscreen) {
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Grimpaw");
    // Where it was last time, if that is still on a screen; else portrait, as tall as the
    // desktop comfortably allows, centred.
    int h = 800;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) h = std::min((int)game().canvas.y, (int)(usable.h * 0.9));
    int w = (int)std::lround(h * game().canvas.x / game().canvas.y);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (e.settings->window) {
        ScreenRect r = *e.settings->window;
        r.w = std::max(r.w, Settings::kMinWindowW);
        r.h = std::max(r.h, Settings::kMinWindowH);
        r = placeOnScreen(r, usableDisplays());
        x = r.x, y = r.y, w = r.w, h = r.h;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* win = SDL_CreateWindow("Grimpaw", x, y, w, h, flags);
    if (!win) return nullptr;
    SDL_SetWindowMinimumSize(win, Settings::kMinWindowW, Settings::kMinWindowH);
    setIcon(e, win);
    e.renderer = makeSdlRenderer(e, win, w, h);
    if (!e.renderer) {
        SDL_DestroyWindow(win);
        return nullptr;
    }
    SDL_StopTextInput();  // on only while a text field has focus
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) e.log.info(std::string("no game controllers: ") + SDL_GetError());
    else addUserControllerMappings(e);
    return std::make_unique<SdlWindow>(e, win, e.settings->window.has_value() && !fullscreen);
}

std::unique_ptr<EventPump> EventPump::open(Engine& e) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        e.log.info(std::string("no SDL events: ") + SDL_GetError());
        return nullptr;
    }
    addUserControllerMappings(e);
    return std::make_unique<SdlEventPump>();
}

// ---------------------------------------------------------------- the controls' keys

Controls Controls::defaults() {
    Controls c;
    c.keys = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_BACKSPACE, SDLK_p};
    c.buttons = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                 SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                 SDL_CONTROLLER_BUTTON_START};
    return c;
}

bool reservedKey(int key) {
    switch (key) {
        case SDLK_ESCAPE: case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_TAB: case SDLK_PAGEUP:
        case SDLK_PAGEDOWN: case SDLK_HOME: case SDLK_END: case SDLK_F11:
            return true;
        default:
            return false;
    }
}

std::string keyName(int key) {
    switch (key) {
        case -1: return "-";
        case SDLK_UP: return "↑";
        case SDLK_DOWN: return "↓";
        case SDLK_LEFT: return "←";
        case SDLK_RIGHT: return "→";
        default: break;
    }
    const char* n = SDL_GetKeyName((SDL_Keycode)key);
    return n && *n ? n : "#" + std::to_string(key);
}

std::string buttonName(int button) {
    switch (button) {
        case -1: return "-";
        case SDL_CONTROLLER_BUTTON_A: return "A";
        case SDL_CONTROLLER_BUTTON_B: return "B";
        case SDL_CONTROLLER_BUTTON_X: return "X";
        case SDL_CONTROLLER_BUTTON_Y: return "Y";
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LS";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RS";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "✚↑";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "✚↓";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "✚←";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "✚→";
        default: break;
    }
    const char* n = SDL_GameControllerGetStringForButton((SDL_GameControllerButton)button);
    return n && *n ? n : "#" + std::to_string(button);
}

}  // namespace gp
