// The renderer's fonts (internal to platform/): the language faces of the font collection, the
// colour emoji face drawn where a language face has no glyph, and text widths measured with them
// for the layout. Only the SDL renderer and its label cache use these.
#pragma once
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/storage/assets.h"
#include "platform/render/text_layout.h"

namespace gp {

class Engine;

// One TTF_Font per face and outline width, set to the pixel size asked for. Every open font
// holds its own copy of the face's tables (megabytes for a CJK face), so sizes share one font
// instead of opening one each. A handle is valid until the next get() of the same face and
// outline: callers take it, measure or render one piece of text, and let go.
class Fonts {
public:
    explicit Fonts(Engine& e) : e_(e) {}
    ~Fonts() { clear(); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    // Closes every open font (the emoji face is looked for again on next use).
    void clear();
    // In the browser: when a font file has arrived since the last call, lets go of every face
    // (they are looked up again, the collection's in place of the small ones) and returns true.
    bool refresh();
    // The face of font `name` at `px` pixels (clamped to 1..2000), outlined by `outline` pixels
    // (0: none); null when the font file cannot be found or opened.
    TTF_Font* get(const std::string& name, int px, int outline = 0);
    // Whether font `name`'s file is there now (a small face not yet fetched is not; it is not
    // asked for either).
    bool present(const std::string& name) const;

    // The colour emoji face, drawn where a language face has no glyph (a player's name with an
    // emoji); null when it is not installed. Its glyphs are bitmaps of one size, scaled to the
    // text's size when measured and drawn (emojiScale).
    TTF_Font* emoji();
    // Pixels of the emoji face's bitmaps per pixel of text at em size `px` (0 without the face).
    float emojiScale(int px);

    // `utf8` cut into runs drawn by one face: the language face `face`, or the emoji face for
    // characters the language face lacks and the emoji face has. Joiners, variation selectors,
    // skin tones and keycaps stay in the run of the character they belong to, so a sequence the
    // emoji face draws as one picture stays whole.
    struct Run {
        std::string text;
        bool emoji = false;
    };
    std::vector<Run> runs(TTF_Font* face, const std::string& utf8);
    // Characters that belong to the one before them.
    static bool attaches(char32_t c);

    // Whether font `fontName` has a glyph for every visible character of the rich text `utf8`
    // (or the emoji face drawn after it does); the missing ones are appended to `missing` (each
    // once) when it is not null.
    bool covers(const std::string& fontName, const std::string& utf8, std::string* missing);

private:
    // The pixel size the emoji face is opened at (it picks its nearest bitmap size), and the
    // height an emoji is drawn at, in ems of the text around it.
    static constexpr int kEmojiStrikePx = 109;
    static constexpr float kEmojiHeightEm = 1.17f;

    static std::string findEmojiFont();
    // The face (an entry of files_) for a font name; -1 when there is none (logged once).
    int faceIndex(const std::string& name);

    Engine& e_;
    std::vector<FontFace> files_;       // the faces in use: file and face in it
    std::map<std::string, int> faces_;  // font name to its entry of files_
    int arrivals_ = 0;
    struct Open {
        TTF_Font* font = nullptr;
        int px = 0;
    };
    std::unordered_map<uint64_t, Open> open_;  // by entry of files_ << 32 | outline
    TTF_Font* emoji_ = nullptr;
    bool emojiTried_ = false;
};

// Text widths for the layout, measured with `Fonts` (emoji runs at the emoji face's scale) and
// cached per font, pixel size and text.
class TtfMeasure : public text::Measure {
public:
    explicit TtfMeasure(Fonts& f) : fonts_(f) {}
    float width(const std::string& font, float size, const std::string& utf8) override;
    void clear() { cache_.clear(); }

private:
    static constexpr size_t kMaxCached = 50000;  // widths kept before the cache starts afresh
    Fonts& fonts_;
    std::unordered_map<std::string, float> cache_;
};

}  // namespace gp
