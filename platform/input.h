// Pointer input in canvas coordinates. Events are queued by the window (or by tests) and reach
// objects in the input phase of the frame. The topmost interactive object under the pointer gets
// the tap: pieces of play (PressTarget) fire on press; buttons fire on release over the button.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "math.h"

namespace gp {

class Engine;
class GameObject;
class InputField;

// A component that narrows its object's touch area inside its rectangle, such as a picture that
// takes touches only on its opaque pixels. While it is enabled, a point it answers false for
// passes through to whatever lies behind.
class HitFilter {
public:
    virtual ~HitFilter() = default;
    virtual bool IsRaycastLocationValid(Vec2 canvas) = 0;
};

class Input {
public:
    explicit Input(Engine& e) : engine_(e) {}
    void pointerDown(Vec2 canvas);
    void pointerUp(Vec2 canvas);
    void pointerMove(Vec2 canvas);
    void wheel(float dy);
    // Text entry for the focused field.
    void textInput(const std::string& utf8);
    void textEditing(const std::string& composition, int cursor);
    void keyBackspace();
    void keyEnter();
    // Escape ends the edit of a focused text field; otherwise it reaches onKey as Key::Back.
    void keyEscape();
    // The pause key (P): ignored while a text field has focus (the letter is typed there).
    void keyPause();
    // The window lost focus or was minimised.
    void focusLost();

    // The desktop keys and window events the game answers, in the input phase: Back (Escape:
    // close the panel on top), Pause (P), FocusLost. Set by the game's key handler.
    enum class Key { Back, Pause, FocusLost };
    std::function<void(Key)> onKey;

    // Tests and the autoplay player: press and release at the object's centre.
    void tap(GameObject* o);
    void tapAt(Vec2 canvas);

    Vec2 position() const { return pos_; }  // the current touch position
    bool pressed() const { return down_; }
    // The topmost object under the point that takes pointer events, or null.
    GameObject* hitTest(Vec2 canvas) const;
    // Whether the point lies inside the object's rectangle (or round touch area).
    static bool contains(const GameObject* o, Vec2 canvas);

    InputField* focused = nullptr;
    // Keyboard hooks the window reads: text input on/off and the caret rectangle for the IME.
    bool wantsTextInput() const { return focused != nullptr; }

    void process();  // the input phase: runs the queued events

    // Pointer positions are kept on a grid of 1/kPointerGrid canvas units (finer than a pixel of
    // any window up to four times the canvas), so a replay stores them as small whole numbers.
    static constexpr float kPointerGrid = 4;
    static Vec2 onGrid(Vec2 canvas);

    // One queued event: what the input phase acts on. Kind values are stored in replays: append
    // new kinds at the end, never renumber.
    struct Event { enum Kind { Down, Up, Move, Wheel, Text, Edit, Back, Enter, Esc, Pause, FocusLost } kind; Vec2 p; std::string s; int i = 0; float f = 0; };
    // Called at the start of every input phase with the frame's time as the logic uses it and
    // the events about to run, in order (the replay recorder listens here).
    std::function<void(float dt, const std::vector<Event>&)> onFrameInput;
    // Replays: queue a recorded event as it was, and drop what the window queued meanwhile.
    void inject(const Event& ev) { queue_.push_back(ev); }
    void discardQueued() { queue_.clear(); }
    // Watching a replay: the events the window queued, taken out of the queue (the player's own,
    // answered apart from the recorded ones).
    std::vector<Event> takeQueued() { return std::exchange(queue_, {}); }

private:
    Engine& engine_;
    std::vector<Event> queue_;
    Vec2 pos_;
    bool down_ = false;
    GameObject* pressedOn_ = nullptr;
    uint64_t pressedSerial_ = 0;
    uint64_t hoverSerial_ = 0;
    GameObject* hover_ = nullptr;
    Vec2 dragFrom_;
};

}  // namespace gp
