// Asset names to files: pictures, sounds, scene data and the game's fonts.
#include "platform/storage/assets.h"

#include "platform/core/game_description.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace gp {

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Asks fontconfig where a font lives (the collection may sit elsewhere on other systems).
std::string fcMatch(const char* pattern) {
    std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    out = trim(out);
    // fc-match always answers with something; only a CJK collection will do.
    if (out.find("CJK") == std::string::npos || out.find(".tt") == std::string::npos) return {};
    return out;
}

std::string findCjkCollection() {
    if (const char* env = std::getenv("GRIMPAW_FONT"); env && isFile(env)) return env;
    static const char* dirs[] = {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto-cjk",
                                 "/usr/share/fonts/google-noto-cjk", "/usr/share/fonts/opentype/noto-cjk",
                                 "/usr/share/fonts/truetype/noto", "/usr/local/share/fonts",
                                 "/usr/share/fonts/OTF", "/usr/share/fonts/noto"};
    static const char* files[] = {"NotoSansCJK-Bold.ttc", "NotoSansCJK-Regular.ttc", "NotoSansCJK.ttc"};
    for (const char* f : files)
        for (const char* d : dirs)
            if (std::string p = std::string(d) + "/" + f; isFile(p)) return p;
    if (const char* home = std::getenv("HOME"))
        for (const char* f : files)
            if (std::string p = std::string(home) + "/.local/share/fonts/" + f; isFile(p)) return p;
    for (const char* pat : {"Noto Sans CJK JP:style=Bold", "Noto Sans CJK JP"})
        if (std::string p = fcMatch(pat); isFile(p)) return p;
    return {};
}

}  // namespace

Assets::Assets(std::string a, std::string s) : assetDir(std::move(a)), soundDir(std::move(s)) {
    fontFile = findCjkCollection();
}

std::string Assets::spritePath(const std::string& name) const { return assetDir + "/art/" + name + ".svg"; }
#ifdef __EMSCRIPTEN__  // the browser build packs its sounds as Ogg Vorbis (tools/web/build)
std::string Assets::clipPath(const std::string& name) const { return soundDir + "/" + name + ".ogg"; }
#else
std::string Assets::clipPath(const std::string& name) const { return soundDir + "/" + name + ".wav"; }
#endif
std::string Assets::scenePath(const std::string& name) const { return assetDir + "/scenes/" + name + ".json"; }
bool Assets::hasSprite(const std::string& name) const { return !name.empty() && isFile(spritePath(name)); }
bool Assets::hasClip(const std::string& name) const { return !name.empty() && isFile(clipPath(name)); }

bool Assets::isFontName(const std::string& name) {
    for (auto& f : game().fonts)
        if (name == f.name) return true;
    return false;
}

FontFace Assets::fontFace(const std::string& name) const {
    for (auto& f : game().fonts)
        if (name == f.name) return {fontFile, f.face};
    return {fontFile, 0};
}

std::vector<std::string> Assets::fontNames() {
    std::vector<std::string> v;
    for (auto& f : game().fonts) v.push_back(f.name);
    return v;
}

}  // namespace gp
