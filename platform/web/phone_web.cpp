// The game on a phone's browser: the hooks between the game and tools/web/phone.js.
#include "platform/web/phone_web.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"

namespace {

// Carries calls both ways between the page's script and the engine. The page calls the functions
// in Module.grimpawPhone, which go through the exported C functions to the engine's Input or to
// the callback kept here. The game calls the gp::web functions, which reach hooks on Module and do
// nothing where the page has not set one. webSyncTextInput installs Module.grimpawPhone on its
// first call, so the page can reach the game that way only after that.
std::function<void()> gOnline;

// Installs Module.grimpawPhone, through which the page reaches the game's exported functions.
EM_JS(void, grimpaw_install_phone, (), {
    var str = function (s, f) {
        // lengthBytesUTF8 leaves out the closing zero, hence the 1: "é" takes 2 bytes, so 3 are
        // allocated.
        var n = lengthBytesUTF8(s) + 1;
        var p = _malloc(n);
        stringToUTF8(s, p, n);
        // The text is freed as soon as `f` returns or throws, so the pointer is good only during
        // the call.
        try { f(p); } finally { _free(p); }
    };
    Module.grimpawPhone = {
        back: function () { _grimpaw_web_back(); },
        online: function () { _grimpaw_web_online(); },
        type: function (s) { str(s, function (p) { _grimpaw_web_type(p); }); },
        compose: function (s, cursor) { str(s, function (p) { _grimpaw_web_compose(p, cursor); }); },
        backspace: function () { _grimpaw_web_backspace(); },
        enter: function () { _grimpaw_web_enter(); },
        blur: function () { _grimpaw_web_blur(); },
    };
});
EM_JS(void, grimpaw_text_field, (int on, int x, int y, int w, int h), {
    if (Module.grimpawTextField) Module.grimpawTextField(!!on, x, y, w, h);
});
// What the focused field holds, for the page (its tests read what a player's typing made).
EM_JS(void, grimpaw_field_text, (const char* text), {
    Module.grimpawFieldText = UTF8ToString(text);
});
EM_JS(int, grimpaw_can_share_files, (), {
    return Module.grimpawCanShareFiles && Module.grimpawCanShareFiles() ? 1 : 0;
});
// slice copies the bytes out of the heap, so the page may keep the picture after the caller's
// vector is gone.
EM_JS(void, grimpaw_share_files, (const uint8_t* p, int n, const char* text), {
    if (Module.grimpawShareFiles) Module.grimpawShareFiles(HEAPU8.slice(p, p + n), UTF8ToString(text));
});
EM_JS(void, grimpaw_run_active, (int on), {
    if (Module.grimpawRun) Module.grimpawRun(!!on);
});
EM_JS(void, grimpaw_chain_buzz, (int n), {
    if (Module.grimpawChain) Module.grimpawChain(n);
});

bool gInstalled = false;
bool gShown = false;

gp::Input* input() {
    // Null when the engine has no Input, so each exported function tests the result before using
    // it.
    gp::Engine& e = gp::E();
    return e.input.get();
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void grimpaw_web_back() {
    if (auto* in = input()) in->keyEscape();
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_online() {
    if (gOnline) gOnline();
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_type(const char* s) {
    if (auto* in = input(); in && in->focused) in->textInput(s);
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_compose(const char* s, int cursor) {
    if (auto* in = input(); in && in->focused) in->textEditing(s, cursor);
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_backspace() {
    if (auto* in = input(); in && in->focused) in->keyBackspace();
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_enter() {
    if (auto* in = input(); in && in->focused) in->keyEnter();
}
EMSCRIPTEN_KEEPALIVE void grimpaw_web_blur() {
    if (auto* in = input(); in && in->focused) in->focused->EndEdit();
}
}

namespace gp {

void webSyncTextInput(Engine& e) {
    if (!gInstalled) {
        gInstalled = true;
        grimpaw_install_phone();
    }
    bool on = e.input && e.input->wantsTextInput();
    if (on) {
        // Starts as a text unlike an empty field's, so the first focused field is reported even
        // when it is empty.
        static std::string last = "\x01";
        if (e.input->focused->text != last) {
            last = e.input->focused->text;
            grimpaw_field_text(last.c_str());
        }
    }
    if (on && e.renderer && e.renderer->caretShown) {
        // With outW 750 and the caret at x 700 the input is 50 wide; at the right edge it still
        // keeps a width of 1.
        const auto& c = e.renderer->caretRect;
        // The input runs from the caret to the canvas's right: the IME's window opens at the caret.
        grimpaw_text_field(1, c.x, c.y, std::max(1, e.renderer->viewport.outW - c.x), c.h);
        gShown = true;
    } else if (on != gShown) {
        // Reached when focus comes before a caret is shown, or when focus goes. If the caret is
        // missing while the input is already up, `on` equals gShown and the page keeps the last
        // rectangle.
        grimpaw_text_field(on ? 1 : 0, 0, 0, 0, 0);
        gShown = on;
    }
}

bool webCanShareFiles() { return grimpaw_can_share_files() != 0; }

void webShareFiles(const std::vector<uint8_t>& jpeg, const std::string& text) {
    grimpaw_share_files(jpeg.data(), (int)jpeg.size(), text.c_str());
}

void webRunActive(bool on) { grimpaw_run_active(on ? 1 : 0); }
void webChainBuzz(int n) { grimpaw_chain_buzz(n); }
void webOnOnline(std::function<void()> f) { gOnline = std::move(f); }

}  // namespace gp
