// Text layout for labels, independent of SDL: rich-text parsing and line breaking.
//
// Rich text: <color=#rrggbb> (also #rrggbbaa, #rgb, quoted, or a few names), <size=n> (canvas
// units, or n% of the current size), <font="name" ...> (further attributes are ignored), and the
// closing tags; <b>, <i> and <material> are accepted and ignored; inside <noparse>...</noparse>
// everything is text. Anything else in angle brackets is text. Line breaks are newline characters.
//
// Line breaking: Chinese, Japanese and Korean text may break between any two characters (except
// before closing punctuation and small kana, and after opening brackets); other text breaks at
// spaces, and a word longer than the line breaks between characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

#include "platform/render/utf8.h"

namespace gp::text {

struct Style {
    Color color;
    float size = 36;   // em size
    std::string font;  // font name as the assets know it
    bool operator==(const Style&) const = default;
};

// A run of characters in one style. `text` never holds a newline; a newline is its own span
// with `newline` set.
struct Span {
    std::string text;
    Style style;
    bool newline = false;
};

// One tag at `s[i]`, if it is one the labels understand (the names above and noparse), with
// its end, name, value and whether it closes. Shared by the layout and the character counts.
bool tagAt(const std::string& s, size_t i, size_t* end, std::string* name, std::string* value, bool* closing);
// Where the noparse span that starts at `from` ends (its closing tag, or the end of `s`).
size_t noparseEnd(const std::string& s, size_t from);
// `s` wrapped so that a label shows it exactly as written (a player's name in a rich-text line).
std::string literalText(const std::string& s);

// Parses rich text into spans, starting from `base`. With `tags` false, angle brackets are text
// and only line breaks split the spans.
std::vector<Span> parseRich(const std::string& rich, const Style& base, bool tags = true);

bool isCjk(char32_t c);

// Width of `utf8` in `font` at em size `size` (same units as `size`).
class Measure {
public:
    virtual ~Measure() = default;
    virtual float width(const std::string& font, float size, const std::string& utf8) = 0;
};

struct Piece {
    std::string text;
    Style style;
    float x = 0, width = 0;  // from the left of the box
    int firstChar = 0;       // index of its first character among all visible characters
    int chars = 0;           // characters in `text`
};

struct Line {
    std::vector<Piece> pieces;
    float x = 0;         // left of the line (after alignment)
    float top = 0;       // from the top of the box
    float height = 0;    // line advance
    float baseline = 0;  // from the top of the box
    float width = 0;
    float maxSize = 0;
    int firstChar = 0;   // visible index where the line starts
};

struct Layout {
    std::vector<Line> lines;
    float width = 0, height = 0;  // extent of the text
    float fit = 1;                // size factor applied to fit the box (shrink to fit)
    int chars = 0;                // visible characters in all
    bool brokeWords = false;      // a word wider than the line was broken between characters
};

struct Box {
    float w = 0, h = 0;  // the label's rectangle
    int halign = 1;      // 0 left, 1 centre, 2 right
    int valign = 1;      // 0 top, 1 middle, 2 bottom
    bool wrap = true;
    bool shrinkToFit = true;
    // Wrapped text is laid out at the narrowest width that keeps its number of lines (and breaks
    // no more words), then aligned in the full box: the lines come out even, and a paragraph
    // never ends on one short word alone.
    bool balance = false;
    float lineSpacing = 1.15f;
};

// Lays the spans out in the box. Sizes come out multiplied by `fit`.
Layout layout(const std::vector<Span>& spans, const Box& box, Measure& m);

// Position of the caret before visible character `index` (at the end when past it):
// x from the box's left, top of the line and its height.
struct Caret {
    float x = 0, top = 0, height = 0;
};
Caret caretAt(const Layout& l, int index, Measure& m);

}  // namespace gp::text
