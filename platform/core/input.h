// Pointer input in canvas coordinates. Events are queued by the window (or by tests) and reach
// objects in the input phase of the frame. The topmost interactive object under the pointer gets
// the tap: pieces of play (PressTarget) fire on press; buttons fire on release over the button.
// The keyboard and game controllers drive a focus ring over the controls and a cursor over the
// pieces of play; what they press reaches the game as pointer events too (Input::action).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace gp {

class Engine;
class GameObject;
class InputField;
class ScrollView;
class Store;

// What the keyboard and a game controller can do besides typing. The first seven can be changed
// (Controls); the rest are fixed keys (Enter taps as well, Tab and Shift+Tab move the focus, Page
// Up, Page Down, Home and End scroll a list).
enum class Action : uint8_t { Up, Down, Left, Right, Tap, Back, Pause, Next, Previous, PageUp, PageDown, Home, End };
inline constexpr int kBoundActions = 7;

// The keys and game-controller buttons of the seven changeable actions: SDL key codes and SDL
// game-controller buttons, -1 for none. Saved in the store under "CONTROLS".
struct Controls {
    std::array<int, kBoundActions> keys{};
    std::array<int, kBoundActions> buttons{};
    static Controls defaults();  // arrows, Space, Escape, P; the d-pad, A, B, Start
    // The stored controls, or the defaults (a damaged entry is logged and left out).
    static Controls load(const Store& s);
    void save(Store& s) const;
    // The action whose key (or button) this is, or -1.
    int actionOfKey(int key) const;
    int actionOfButton(int button) const;
    // Gives action `a` this key (or button); an action that had it gets the one `a` had, so no
    // key does two things.
    void setKey(int a, int key);
    void setButton(int a, int button);
    bool operator==(const Controls&) const = default;
};
// How a key or a game-controller button is named on the Controls page (SDL's names; arrows as
// arrows).
std::string keyName(int key);
std::string buttonName(int button);
// Keys that keep their own meaning and cannot be given to an action: Escape, Enter, Tab, the page
// keys and F11.
bool reservedKey(int key);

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

    // ---- keyboard and game-controller play ----
    // A key or button of an action went down (`repeat`: the key's own repeat) or up. Back and
    // Pause become the Escape and pause events above; the rest drive the focus or the cursor in
    // the input phase. Either way, what they do reaches the game as the pointer events a touch
    // makes, so the replay recorder stores them as it stores touches.
    //
    // Focus: the controls a touch could reach now (buttons, text fields, sliders, lists that
    // scroll) take the focus in turn: arrows move it to the nearest control that way, Tab and
    // Shift+Tab in reading order, Tap presses the focused control (a tap at its centre), Left and
    // Right step a slider (a press where the new value lies), Up and Down scroll a focused list.
    // A ring is drawn around the focused control (focusRing).
    //
    // Cursor: while pieces of play are on show (PressTarget objects other than sliders: the cats,
    // the straw doll) or no control is, the keys and the stick move a cursor, faster the longer
    // they are held, and on stopping it snaps to the nearest piece within reach; Tap presses at
    // the cursor and its release releases there, exactly as a finger would.
    void action(Action a, bool down, bool repeat = false);
    // The left stick of a game controller, each axis -1..1 (y down, as SDL gives it).
    void stick(float x, float y);
    // The next key or controller button pressed goes to onCapture instead (the Controls page
    // waiting for a new key): key or button is -1 for the other kind.
    std::function<void(int key, int button)> onCapture;
    void capture(int key, int button);
    bool capturing() const { return (bool)onCapture; }
    Controls controls = Controls::defaults();

    // What the renderer draws over the frame while the keyboard or a controller is in use: the
    // ring around the focused control (four canvas corners) and the cursor.
    bool ringShown() const { return ringShown_; }
    const std::array<Vec2, 4>& focusRing() const { return ring_; }
    bool cursorShown() const { return cursorShown_; }
    Vec2 cursor() const { return cursor_; }
    GameObject* focusedControl() const;
    // The keyboard (or a controller) was used since the pointer last moved.
    bool keysInUse() const { return keysInUse_; }
    // The list under the point: the scroll view whose rectangle holds it, unless something above
    // the list takes the pointer there. Null when there is none.
    ScrollView* scrollViewAt(Vec2 canvas) const;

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
    // Replays: queue a recorded event as it was, and drop what the window queued meanwhile (the
    // keys held and the stick included, so only the recorded input reaches the game).
    void inject(const Event& ev) { queue_.push_back(ev); }
    void discardQueued();
    // Watching a replay: the pointer, key and window events the window queued, taken out of the
    // queue (the player's own, answered apart from the recorded ones; the keys' focus and cursor
    // moves stay, and go with discardQueued).
    std::vector<Event> takeQueued() { return std::exchange(queue_, {}); }

    // How far the pointer may move after a press before it drags a list instead (canvas units).
    static constexpr float kDragSlop = 14;
    // One wheel notch scrolls a list this far.
    static constexpr float kWheelStep = 90;

private:
    struct NavEvent {
        Action a;
        bool down, repeat;
        int key = -1, button = -1;  // a capture
        bool isCapture = false;
    };
    struct Candidates;
    void stepKeys();
    void gather(Candidates& c) const;
    void focusMode(Candidates& c, const std::vector<NavEvent>& evs);
    void cursorMode(Candidates& c, const std::vector<NavEvent>& evs);
    void moveFocus(Candidates& c, Action a);
    void scrollFocused(Candidates& c, Action a);
    void tapPoint(Vec2 p);
    void stepSlider(GameObject* o, int dir);
    void setFocus(GameObject* o);
    void hideMarks();
    void showRing();

    Engine& engine_;
    std::vector<Event> queue_;
    std::vector<NavEvent> nav_;
    std::array<bool, 4> held_{};  // Up, Down, Left, Right
    Vec2 stick_{0, 0}, lastStick_{0, 0};
    int stickDir_ = -1;            // the direction the stick points in for the focus, or -1
    float stickRepeat_ = 0;
    float heldFor_ = 0;            // seconds the cursor has been moving
    bool cursorMoving_ = false;
    uint64_t snappedOn_ = 0;       // the piece the cursor last settled on
    bool tapDown_ = false;         // the cursor's press is held
    bool keysInUse_ = false;
    bool ringShown_ = false, cursorShown_ = false;
    std::array<Vec2, 4> ring_{};
    bool ringPending_ = false;
    std::vector<std::function<void()>> after_;  // what the keys change, once the frame is recorded
    Vec2 cursor_{0, 0};
    uint64_t focusSerial_ = 0;
    uint64_t dragView_ = 0;        // the list a press landed on
    bool dragging_ = false;
    Vec2 pressAt_;
    Vec2 lastQueued_;  // where the last pointer event queued was
    Vec2 pos_;
    bool down_ = false;
    GameObject* pressedOn_ = nullptr;
    uint64_t pressedSerial_ = 0;
    uint64_t hoverSerial_ = 0;
    GameObject* hover_ = nullptr;
    Vec2 dragFrom_;
};

}  // namespace gp
