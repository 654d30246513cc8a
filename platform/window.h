// The desktop window: SDL events into the engine's input, fullscreen toggles, pause on focus loss.
#pragma once
#include <memory>

namespace gp {

class Engine;

class Window {
public:
    virtual ~Window() = default;
    // Opens the window (portrait, resizable, HiDPI-aware, titled "Grimpaw" with its icon) and
    // puts an SDL renderer for it into the engine.
    static std::unique_ptr<Window> open(Engine& e, bool fullscreen);
    // Handles pending events. Returns false when the player closes the window.
    virtual bool pump(Engine& e) = 0;
    // True while minimised or without focus: the game's clocks and sound stand still.
    virtual bool paused() const = 0;
    // Blocks until an event arrives or `ms` pass (used while paused or idle).
    virtual void waitEvent(int ms) = 0;
    virtual void toggleFullscreen() = 0;
};

}  // namespace gp
