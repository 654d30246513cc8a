// The Controls page, reached from the menu: the keys and game-controller buttons of the seven
// actions (Up, Down, Left, Right, Tap, Back, Pause), each changed by choosing it and pressing the
// new key or button; kept in the save store (gp::Controls).
#pragma once
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class ControlsPage : public gp::ComponentT<ControlsPage> {
public:
    static constexpr const char* kTypeName = "ControlsPage";
    static const gp::Surface<ControlsPage> kSurface;
    gp::Label* heading = nullptr;
    gp::Label* keyboard = nullptr;    // heading of the keys' column
    gp::Label* controller = nullptr;  // heading of the buttons' column
    gp::Label* hint = nullptr;
    gp::Label* reset = nullptr;       // caption of the button that brings the defaults back
    std::vector<gp::Label*> names;    // the actions, in Action order
    std::vector<gp::Label*> keys;     // the captions of the key buttons
    std::vector<gp::Label*> buttons;  // the captions of the controller-button buttons

    void OnDisable() override;  // a wait for a key ends with the page

    void open();
    void close();
    void waitForKey(int action);  // waits for the next key for `action`
    void waitForButton(int action);  // waits for the next controller button
    void resetToDefaults();
    void writeTexts();

    // Which action waits for a key or button (-1: none), and whether for a button.
    int waiting() const { return waiting_; }
    bool waitingForButton() const { return waitsForButton_; }

    // The texts in language `sub` (0..4): heading, keyboard, controller, the seven action names,
    // reset, the hint, the waits for a key and for a button ("%s" is the action), and the refusal
    // of a key that keeps its own job.
    static std::vector<std::string> texts(int language);
    static constexpr int kTextCount = 15;

private:
    int waiting_ = -1;
    bool waitsForButton_ = false;
    std::string note_;  // the hint on show instead of the usual one
    void wait();
    void captured(int key, int button);
    void stopWaiting();
};

}  // namespace grimpaw
