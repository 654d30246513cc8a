// The desktop window: SDL events into the engine's input, fullscreen toggles, pause on focus loss.
#pragma once
#include <memory>

namespace gp {

class Engine;

class Window {
public:
    virtual ~Window() = default;
    // Opens the window (portrait, resizable, HiDPI-aware, titled "Grimpaw" with its icon) and
    // puts an SDL renderer for it into the engine. It opens where the settings remember it
    // (brought onto the primary display when that place is off every screen), else as tall as
    // the desktop comfortably allows.
    static std::unique_ptr<Window> open(Engine& e, bool fullscreen);
    // Handles pending events. Returns false when the player closes the window.
    virtual bool pump(Engine& e) = 0;
    // True while minimised or without focus: the game's clocks and sound stand still. Becoming
    // so also reaches the game as Input::Key::FocusLost (in a run it opens the pause overlay).
    virtual bool paused() const = 0;
    // Blocks until an event arrives or `ms` pass (used while paused or idle).
    virtual void waitEvent(int ms) = 0;
    // Fullscreen (at the desktop's resolution) on or off. The setting is gp::setFullscreen's,
    // which calls this; F11 and Alt+Enter go through it too.
    virtual void applyFullscreen(bool on) = 0;
    virtual bool isFullscreen() const = 0;
    // Puts the windowed window's place and size into the settings and saves them. Called at
    // exit; while playing, the window does it itself a moment after a move or resize ends.
    virtual void rememberPlace() = 0;
};

// SDL's input events without a window (headless tests): keys, text, the wheel and game
// controllers reach the engine's input as they do in a window. Opens SDL's event and
// game-controller parts; null when they cannot start.
class EventPump {
public:
    virtual ~EventPump() = default;
    static std::unique_ptr<EventPump> open(Engine& e);
    virtual void pump(Engine& e) = 0;  // handles the pending events
};

}  // namespace gp
