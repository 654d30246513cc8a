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

#ifndef __EMSCRIPTEN__  // the browser build is given its fonts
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

#endif

}  // namespace

Assets::Assets(std::string a, std::string s) : assetDir(std::move(a)), soundDir(std::move(s)) {
#ifdef __EMSCRIPTEN__
    // The page fetches the collection after the title and the small faces before it.
    if (const char* env = std::getenv("GRIMPAW_FONT")) fontFile = env;
    if (const char* env = std::getenv("GRIMPAW_SMALL_FONT_DIR")) smallFontDir = env;
#else
    fontFile = findCjkCollection();
#endif
}

std::string Assets::spritePath(const std::string& name) const { return assetDir + "/art/" + name + ".svg"; }
#ifdef __EMSCRIPTEN__  // the browser build packs its sounds as Ogg Vorbis (tools/web/build)
std::string Assets::clipPath(const std::string& name) const { return soundDir + "/" + name + ".ogg"; }
#else
std::string Assets::clipPath(const std::string& name) const { return soundDir + "/" + name + ".wav"; }
#endif
std::string Assets::scenePath(const std::string& name) const { return assetDir + "/scenes/" + name + ".json"; }
bool Assets::hasSprite(const std::string& name) const { return !name.empty() && isFile(spritePath(name)); }
bool Assets::hasClip(const std::string& name) const {
#ifdef GRIMPAW_WEB_LATER_CLIPS  // the browser's runs' music, fetched after the title
    std::string later = std::string(",") + GRIMPAW_WEB_LATER_CLIPS + ",";
    if (!name.empty() && later.find("," + name + ",") != std::string::npos) return true;
#endif
    return !name.empty() && isFile(clipPath(name));
}

bool Assets::isFontName(const std::string& name) {
    for (auto& f : game().fonts)
        if (name == f.name) return true;
    return false;
}

FontFace Assets::fontFace(const std::string& name) const {
    int face = 0;
    for (auto& f : game().fonts)
        if (name == f.name) face = f.face;
    // Until the collection is there, the face's small file (tools/web/font_subsets.py).
    if (!smallFontDir.empty() && !isFile(fontFile)) {
        static const char* const files[] = {"JP.otf", "KR.otf", "SC.otf", "TC.otf"};
        return {smallFontDir + "/" + files[face >= 0 && face < 4 ? face : 0], 0, true};
    }
    return {fontFile, face};
}

std::vector<std::string> Assets::fontNames() {
    std::vector<std::string> v;
    for (auto& f : game().fonts) v.push_back(f.name);
    return v;
}

}  // namespace gp
