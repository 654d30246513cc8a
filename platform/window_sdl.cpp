// The desktop window: SDL events into the engine's input, fullscreen toggles, pause while the
// window is minimised or without focus, and text input with IME composition for the focused field.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "assets.h"
#include "audio.h"
#include "engine.h"
#include "input.h"
#include "render.h"
#include "ui.h"
#include "window.h"

namespace gp {

namespace {

// Turns SDL's event queue into calls on the engine's Input and keeps the window's own state in
// step. Each pump brings text input in line with the focused field, hands the queued events to
// handle one by one, then does the text input again. Mouse and finger positions are converted to
// canvas units on the way, through the renderer's viewport. Minimising and focus changes all meet
// in setPaused, which stops or resumes the sound. The static open builds the window and the
// renderer first, and the destructor takes them down in the opposite order.
class SdlWindow : public Window {
public:
    SdlWindow(Engine& e, SDL_Window* w) : e_(e), win_(w) {}
    ~SdlWindow() override {
        if (textOn_) SDL_StopTextInput();
        e_.renderer.reset();  // the renderer belongs to this window
        if (win_) SDL_DestroyWindow(win_);
    }

    bool pump(Engine& e) override {
        // Focus may have changed since the last pump, so text input is switched before the waiting
        // events are read; the second call below picks up focus changes those events made.
        syncTextInput(e);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            // Closing ends the pump at once: events still queued behind it are not handled.
            if (!handle(e, ev)) return false;
        }
        syncTextInput(e);
        return true;
    }

    bool paused() const override { return minimised_ || !focused_; }

    void waitEvent(int ms) override {
        SDL_WaitEventTimeout(nullptr, ms);  // leaves the event for the next pump
    }

    void toggleFullscreen() override {
        bool full = SDL_GetWindowFlags(win_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

private:
    // Window points to canvas units, through the renderer's output pixels (HiDPI) and viewport.
    Vec2 toCanvas(float wx, float wy) const {
        if (!e_.renderer) return {wx, wy};
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win_, &ww, &wh);
        const Viewport& vp = e_.renderer->viewport;
        // Output pixels per window point. A window 400 points wide with 800 pixels of output gives
        // 2, so a click at x 100 is pixel 200 before the viewport maps it to the canvas. The lower
        // bound of 1 avoids dividing by a zero size.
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
        // The old state is taken before the fields change, so the audio is told only when the
        // combined result flips. Losing focus and then being minimised pauses once, and getting
        // just one of the two back does not resume.
        bool was = paused();
        minimised_ = minimised;
        focused_ = focused;
        if (paused() != was && e_.audio) e_.audio->pauseAll(paused());
    }

    // SDL text input (and so the IME) is on only while a text field has focus.
    void syncTextInput(Engine& e) {
        bool want = e.input && e.input->wantsTextInput();
        if (want != textOn_) {
            if (want) SDL_StartTextInput();
            else SDL_StopTextInput();
            textOn_ = want;
            // A composition cut off by a focus change must not go on holding back Enter and
            // Backspace in the next field.
            composing_ = false;
        }
        if (textOn_ && e.renderer && e.renderer->caretShown) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(win_, &ww, &wh);
            const Viewport& vp = e.renderer->viewport;
            // The reverse of toCanvas's scale: SDL wants window points, the caret is in output
            // pixels. With 800 pixels over 400 points, a caret at x 200 goes to 100.
            float sx = (float)std::max(1, ww) / vp.outW, sy = (float)std::max(1, wh) / vp.outH;
            const auto& c = e.renderer->caretRect;
            SDL_Rect r{(int)(c.x * sx), (int)(c.y * sy), std::max(1, (int)(c.w * sx)), std::max(1, (int)(c.h * sy))};
            // Compared after rounding to whole points, so a resting caret does not call SDL at
            // every pump. A change of width alone is not sent.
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
                    // Each window event changes one of the two flags and passes the other on as it
                    // was, since SDL reports minimising and focus separately.
                    case SDL_WINDOWEVENT_HIDDEN: setPaused(true, focused_); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (e.renderer) e.renderer->invalidate();
                        setPaused(false, focused_);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (e.renderer) e.renderer->invalidate();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(minimised_, false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(minimised_, true); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // Paused frames are not drawn by the loop; repaint what was there.
                        if (e.renderer) e.renderer->invalidate();
                        // Paused but not minimised means a window in view without focus, the one
                        // paused state where a repaint can be seen.
                        if (paused() && !minimised_ && e.renderer && e.drawEnabled()) e.renderer->drawFrame(e);
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode k = ev.key.keysym.sym;
                Uint16 mod = ev.key.keysym.mod;
                if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
                    // Holding the key toggles once. Repeats still end here, so Alt+Enter never
                    // reaches a focused field as Enter.
                    if (!ev.key.repeat) toggleFullscreen();
                    break;
                }
                // From here on keys only edit a focused field; typed characters come by
                // SDL_TEXTINPUT instead.
                if (!in.focused) break;
                if (k == SDLK_v && (mod & (KMOD_CTRL | KMOD_GUI))) {
                    // SDL allocates the clipboard text, and it must go back through SDL_free even
                    // when it is empty.
                    if (char* clip = SDL_GetClipboardText()) {
                        if (*clip) in.textInput(clip);
                        SDL_free(clip);
                    }
                    break;
                }
                // While the IME composes, Enter and Backspace are its own.
                if (composing_) break;
                if (k == SDLK_BACKSPACE) in.keyBackspace();
                else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) in.keyEnter();
                else if (k == SDLK_ESCAPE) in.keyEscape();
                break;
            }
            case SDL_TEXTINPUT:
                composing_ = false;
                in.textInput(ev.text.text);
                break;
            case SDL_TEXTEDITING:
                // An empty text means the composition is over, and Enter and Backspace belong to
                // the field again.
                composing_ = ev.edit.text[0] != 0;
                in.textEditing(ev.edit.text, ev.edit.start);
                break;
            case SDL_TEXTEDITING_EXT:
                composing_ = ev.editExt.text && ev.editExt.text[0] != 0;
                in.textEditing(ev.editExt.text ? ev.editExt.text : "", ev.editExt.start);
                // The extended event's text is the receiver's to free, so this has to follow
                // textEditing.
                if (ev.editExt.text) SDL_free(ev.editExt.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes from touches are dropped here and below; the finger
                // cases handle those, and a tap would otherwise count twice.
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
            case SDL_MOUSEWHEEL:
                in.wheel(ev.wheel.preciseY);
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
                // If finger 1 rests and finger 2 lands, only finger 2 moves or releases the
                // pointer. Lifting finger 1 does nothing, so Input sees two presses and one
                // release.
                if (fingerDown_ && ev.tfinger.fingerId == finger_) {
                    fingerDown_ = false;
                    in.pointerUp(touchToCanvas(ev.tfinger.x, ev.tfinger.y));
                }
                break;
            default:
                break;
        }
        return true;
    }

    Engine& e_;
    SDL_Window* win_;
    bool minimised_ = false, focused_ = true;
    bool textOn_ = false, composing_ = false;
    SDL_Rect lastCaret_{-1, -1, 0, 0};
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

// The icon is optional: a missing sprite or a failed load leaves the window without it, and
// opening goes on.
void setIcon(Engine& e, SDL_Window* w) {
    if (!e.assets || !e.assets->hasSprite("icon")) return;
    std::ifstream f(e.assets->spritePath("icon"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string data = ss.str();
    // SDL reads straight from `data` without copying it, so the string must live until the stream
    // is closed.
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
    // Lets long compositions arrive whole as SDL_TEXTEDITING_EXT, which handle takes beside the
    // plain event.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Keeps SDL from making finger events out of the mouse, which would press the pointer a second
    // time for each click.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Grimpaw");
    // Portrait, as tall as the desktop comfortably allows.
    int h = 800;
    SDL_Rect usable;
    // A usable height of 1000 gives 900, and 1600 gives 1440, capped at 1334. When the query fails
    // or reports 200 or less, 800 stays.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) h = std::min(1334, (int)(usable.h * 0.9));
    int w = (int)std::lround(h * kCanvasW / kCanvasH);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* win = SDL_CreateWindow("Grimpaw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) return nullptr;
    SDL_SetWindowMinimumSize(win, 150, 267);
    setIcon(e, win);
    e.renderer = makeSdlRenderer(e, win, w, h);
    // Without a renderer no SdlWindow exists to own the window, so it is destroyed here.
    if (!e.renderer) {
        SDL_DestroyWindow(win);
        return nullptr;
    }
    // SDL may start with text input on, while textOn_ begins false; stopping it makes the two
    // agree before the first sync.
    SDL_StopTextInput();  // on only while a text field has focus
    return std::make_unique<SdlWindow>(e, win);
}

}  // namespace gp
