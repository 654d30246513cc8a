// The renderer's fonts: opening faces of the font collection by region, the colour emoji
// fallback, and measuring text with them.
#include "platform/sdl/render_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/storage/assets.h"
#include "platform/core/engine.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/fonts_web.h"
#endif

namespace gp {

// files_ and faces_ stay, so names keep their face numbers and get() reopens fonts on demand.
// Calling it twice is harmless: the renderer calls it before TTF_Quit, and the destructor's later
// call finds nothing open.
void Fonts::clear() {
    for (auto& [k, f] : open_)
        if (f.font) TTF_CloseFont(f.font);
    open_.clear();
    if (emoji_) TTF_CloseFont(emoji_);
    emoji_ = nullptr;
    emojiTried_ = false;
}

bool Fonts::refresh() {
#ifdef __EMSCRIPTEN__
    int now = webfonts::arrivals();
    if (now == arrivals_) return false;
    arrivals_ = now;
    // The open fonts are keyed by position in files_, so they must go together with files_ and
    // faces_; a key left behind would name a different face once files_ is filled again.
    clear();
    faces_.clear();
    files_.clear();
    return true;
#else
    return false;
#endif
}

TTF_Font* Fonts::get(const std::string& name, int px, int outline) {
    px = std::clamp(px, 1, 2000);
    int face = faceIndex(name);
    if (face < 0) return nullptr;
    // Face 2 with outline 3 gives 0x0000000200000003. The outline must not be negative, as its
    // sign bits would overwrite the face number.
    uint64_t key = ((uint64_t)face << 32) | (uint64_t)outline;
    auto it = open_.find(key);
    if (it == open_.end()) {
        const FontFace& ff = files_[(size_t)face];
        TTF_Font* f = TTF_OpenFontIndex(ff.file.c_str(), px, ff.index);
        if (f && outline > 0) TTF_SetFontOutline(f, outline);
        // A font that failed to open is stored as null, so it is not tried again until clear().
        it = open_.emplace(key, Open{f, px}).first;
    } else if (it->second.font && it->second.px != px) {
        TTF_SetFontSize(it->second.font, px);
        it->second.px = px;
    }
    return it->second.font;
}

bool Fonts::present(const std::string& name) const {
    if (!e_.assets) return false;
    FontFace ff = e_.assets->fontFace(name);
    // Only a small face's file is looked for; a face that is not small counts as present
    // unchecked. Asking the assets directly, not through faceIndex(), is what avoids a request to
    // the page.
    return !ff.small || std::ifstream(ff.file).good();
}

TTF_Font* Fonts::emoji() {
    if (!emojiTried_) {
        // Set before the search, so a missing font is searched for and logged once, not for each
        // text, until clear() resets it.
        emojiTried_ = true;
        std::string file = findEmojiFont();
        if (!file.empty()) emoji_ = TTF_OpenFont(file.c_str(), kEmojiStrikePx);
        if (!emoji_)
            e_.log.info("text: no colour emoji font (install fonts-noto-color-emoji); emoji show as boxes");
    }
    return emoji_;
}

float Fonts::emojiScale(int px) {
    TTF_Font* f = emoji();
    int h = f ? TTF_FontHeight(f) : 0;
    // With a face 117 pixels high, text at 50 pixels gives 50 * 1.17 / 117 = 0.5, so its bitmaps
    // are drawn at half size.
    return h > 0 ? px * kEmojiHeightEm / (float)h : 0;
}

std::vector<Fonts::Run> Fonts::runs(TTF_Font* face, const std::string& utf8) {
    std::vector<Run> out;
    // Pure ASCII text skips the emoji face altogether and does not even cause it to be looked for.
    // Empty text takes this way too and gives one empty run.
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
    TTF_Font* em = ascii ? nullptr : emoji();
    if (!em || !face) {
        out.push_back({utf8, false});
        return out;
    }
    std::u32string cps = text::decodeUtf8(utf8);
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        bool prevJoiner = i > 0 && cps[i - 1] == 0x200D;
        bool emojiStyle = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;  // asked for as a picture
        bool wantEmoji;
        // The order of these tests matters. A heart (U+2764) followed by U+FE0F goes to the emoji
        // face even if the language face has a heart, and the selector then follows it into that
        // run. After a joiner in an emoji run the next character stays there unconditionally, so
        // the sequence is not split. Otherwise the language face is preferred.
        if (attaches(c) && !out.empty()) wantEmoji = out.back().emoji;
        else if (prevJoiner && !out.empty() && out.back().emoji) wantEmoji = true;
        else if (!TTF_GlyphIsProvided32(em, c)) wantEmoji = false;
        else wantEmoji = emojiStyle || !TTF_GlyphIsProvided32(face, c);
        if (out.empty() || out.back().emoji != wantEmoji) out.push_back({"", wantEmoji});
        out.back().text += text::encodeUtf8(c);
    }
    return out;
}

bool Fonts::attaches(char32_t c) {
    // In order: the zero-width joiner, the text and emoji variation selectors, the enclosing
    // keycap, the skin tones, and the tag characters used in some flag sequences.
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

bool Fonts::covers(const std::string& fontName, const std::string& utf8, std::string* missing) {
    text::Style base;
    base.font = fontName;
    bool all = true;
    std::set<char32_t> seen;
    for (auto& sp : text::parseRich(utf8, base)) {
        if (sp.newline) continue;
        // Rich text can switch fonts, so each span is checked against its own. The size does not
        // affect which glyphs a face has, but this does resize the shared font, so handles taken
        // earlier must be fetched again.
        TTF_Font* f = get(sp.style.font, 32);
        TTF_Font* em = emoji();
        for (char32_t c : text::decodeUtf8(sp.text)) {
            if (c < 0x20 || c == 0x7f || c == ' ' || c == 0x3000 || c == 0x200B || attaches(c)) continue;
            if (f && TTF_GlyphIsProvided32(f, c)) continue;
            if (em && TTF_GlyphIsProvided32(em, c)) continue;  // drawn by the emoji face
            all = false;
            if (missing && seen.insert(c).second) *missing += text::encodeUtf8(c);
        }
    }
    return all;
}

std::string Fonts::findEmojiFont() {
    // The path from the environment wins and is not checked here; if it cannot be opened, emoji()
    // has no face and the list below is not tried.
    if (const char* env = std::getenv("GRIMPAW_EMOJI_FONT"); env && *env) return env;
    static const char* const files[] = {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                                        "/usr/share/fonts/noto/NotoColorEmoji.ttf",
                                        "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
                                        "/usr/local/share/fonts/NotoColorEmoji.ttf"};
    for (const char* f : files)
        if (std::ifstream(f).good()) return f;
    return {};
}

// The expected order of the collection is JP, KR, SC, TC; the family names are checked, so a
// collection in another order still gives the right face. A small face (the browser build's,
// before its collection arrives) is a file of its own, asked of the page when it is not there.
int Fonts::faceIndex(const std::string& name) {
    // A remembered -1 is returned as well, so a font that was not found is not searched for or
    // logged again.
    if (auto it = faces_.find(name); it != faces_.end()) return it->second;
    FontFace ff = e_.assets ? e_.assets->fontFace(name) : FontFace{};
    std::string file = ff.file;
    int found = -1;
    if (ff.small) {
        if (!std::ifstream(ff.file).good()) {
#ifdef __EMSCRIPTEN__
            webfonts::request(ff.file);
#endif
            // Meanwhile another small face that is there stands in: each holds every character
            // of the game's texts (only the regional forms of some Han characters differ).
            ff.file.clear();
            for (const char* other : {"jp_font", "ch_font", "ch_font2", "ko_font"})
                if (std::string f = e_.assets->fontFace(other).file; std::ifstream(f).good()) {
                    ff.file = f;
                    break;
                }
            if (ff.file.empty()) return -1;  // looked for again when one arrives
        }
        found = 0;
    } else if (file.empty()) {
        e_.log.error("text: no Noto Sans CJK font found (install fonts-noto-cjk)");
    } else {
        static const char* region[] = {"JP", "KR", "SC", "TC"};
        const char* want = ff.index >= 0 && ff.index < 4 ? region[ff.index] : "JP";
        // Gives 1 for the wanted region's proportional face, 0 for a face that opens but is not
        // it, and -1 for one that cannot be opened. Mono is excluded because a family such as Noto
        // Sans Mono CJK JP also contains "CJK JP".
        auto matches = [&](int idx) {
            TTF_Font* f = TTF_OpenFontIndex(file.c_str(), 12, idx);
            if (!f) return -1;
            const char* fam = TTF_FontFaceFamilyName(f);
            std::string family = fam ? fam : "";
            TTF_CloseFont(f);
            if (family.find("CJK") == std::string::npos) return 0;  // some other font: take it
            return family.find(std::string("CJK ") + want) != std::string::npos &&
                           family.find("Mono") == std::string::npos
                       ? 1 : 0;
        };
        int first = matches(ff.index);
        if (first == 1 || first == 0) found = ff.index;
        if (first == 0 && file.find("CJK") != std::string::npos) {
            found = ff.index;
            // If SC is expected at index 2 but the collection holds TC there and SC at 3, this
            // finds 3. When no face matches, the expected index is kept.
            for (int i = 0; i < 10; ++i)
                if (matches(i) == 1) { found = i; break; }
        }
        // The file has no face at the expected index, as with a file holding a single font, so its
        // first face is taken if that opens.
        if (first < 0) {
            if (TTF_Font* f = TTF_OpenFontIndex(file.c_str(), 12, 0)) { TTF_CloseFont(f); found = 0; }
            else e_.log.error("text: cannot open " + file + ": " + TTF_GetError());
        }
    }
    if (found >= 0) {
        ff.index = found;
        // Names that lead to the same file and face share one entry, and through it one open font.
        // For a new face, found is the old length of files_, which is the position push_back then
        // fills.
        auto same = std::find_if(files_.begin(), files_.end(),
                                 [&](const FontFace& f) { return f.file == ff.file && f.index == ff.index; });
        found = (int)(same - files_.begin());
        if (same == files_.end()) files_.push_back(ff);
    }
    faces_[name] = found;
    return found;
}

float TtfMeasure::width(const std::string& font, float size, const std::string& utf8) {
    if (utf8.empty()) return 0;
    // Widths are measured at whole pixel sizes, so 23.6 and 24.2 both use 24 and share a cached
    // width.
    int px = std::max(1, (int)std::lround(size));
    std::string key = font;
    // The separator keeps the parts of the key apart; without it, size 1 with text "23" and size
    // 12 with text "3" would collide.
    key += '\x1f';
    key += std::to_string(px);
    key += '\x1f';
    key += utf8;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (cache_.size() > kMaxCached) cache_.clear();
    float r = 0;
    if (TTF_Font* f = fonts_.get(font, px))
        for (auto& run : fonts_.runs(f, utf8)) {
            int w = 0, h = 0;
            if (!run.emoji) {
                TTF_SizeUTF8(f, run.text.c_str(), &w, &h);
                r += (float)w;
            } else if (TTF_SizeUTF8(fonts_.emoji(), run.text.c_str(), &w, &h) == 0) {
                // Emoji widths come in the face's own bitmap pixels: a run 120 wide at scale 0.5
                // adds 60.
                r += w * fonts_.emojiScale(px);
            }
        }
    // A font that could not be had is cached as width 0, so the cache must be cleared when fonts
    // arrive, as the renderer does after refresh().
    cache_[key] = r;
    return r;
}

}  // namespace gp
