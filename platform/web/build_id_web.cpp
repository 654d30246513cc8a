// The browser build's own identity, for diagnostics: a digest of its WebAssembly module, worked
// out at build time and handed to the program by the page (there are no program headers to read
// in a browser).
#include "platform/core/build_id.h"

#include <emscripten.h>

#include <cstdlib>

namespace {
EM_JS(char*, grimpaw_build_id, (), {
    var id = (typeof Module !== "undefined" && Module.grimpawBuildId) || "";
    var n = lengthBytesUTF8(id) + 1;
    var p = _malloc(n);
    stringToUTF8(id, p, n);
    return p;
});
}  // namespace

namespace gp {

const std::string& buildIdentity() {
    static const std::string id = [] {
        char* p = grimpaw_build_id();
        std::string s = p ? p : "";
        std::free(p);
        return s;
    }();
    return id;
}

}  // namespace gp
