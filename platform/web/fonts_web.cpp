// The hooks between the renderer's fonts and the page's font fetches (tools/web/pre.js).
#include "platform/web/fonts_web.h"

#include <emscripten.h>

#include <set>

namespace {
int gArrivals = 0;
}

extern "C" {
// The page wrote a font file into the file system.
EMSCRIPTEN_KEEPALIVE void grimpaw_web_font_arrived() { ++gArrivals; }
}

EM_JS(void, grimpaw_request_font, (const char* path), {
    if (Module.grimpawFetchFont) Module.grimpawFetchFont(UTF8ToString(path));
});
EM_JS(void, grimpaw_title_up, (), {
    if (Module.grimpawTitleUp) Module.grimpawTitleUp();
});

EM_JS(void, grimpaw_note_missing, (const char* chars), {
    (Module.grimpawMissingGlyphs = Module.grimpawMissingGlyphs || []).push(UTF8ToString(chars));
});

namespace gp::webfonts {

int arrivals() { return gArrivals; }

void request(const std::string& path) {
    static std::set<std::string> asked;
    if (asked.insert(path).second) grimpaw_request_font(path.c_str());
}

void titleUp() {
    static bool told = false;
    if (told) return;
    told = true;
    grimpaw_title_up();
}

void noteMissing(const std::string& chars) { grimpaw_note_missing(chars.c_str()); }

}  // namespace gp::webfonts
