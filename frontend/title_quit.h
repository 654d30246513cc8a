// The question Escape asks on the title with nothing open: quit the game, or stay.
#pragma once
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class QuitConfirm : public gp::ComponentT<QuitConfirm> {
public:
    static constexpr const char* kTypeName = "QuitConfirm";
    static const gp::Surface<QuitConfirm> kSurface;
    gp::Label* question = nullptr;
    gp::Label* quit = nullptr;  // caption of the button that quits
    gp::Label* stay = nullptr;  // caption of the button that closes the question

    void open();
    void quitGame();
    void dismiss();
    void writeTexts();
    bool isOpen() const { return gameObject && gameObject->activeSelf(); }

    // The texts in language `sub` (0..4): the question, quit, stay.
    static std::vector<std::string> texts(int language);
};

}  // namespace grimpaw
