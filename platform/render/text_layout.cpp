// Rich-text parsing and line breaking for labels (see text_layout.h).
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gp::text {

// ---- UTF-8 ----

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); i += utf8CharacterAt(s, i)) out.push_back(utf8CodePointAt(s, i));
    return out;
}

// The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9. The
// layout uses this to turn its code points back into the UTF-8 that Measure takes.
std::string encodeUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) s += (char)c;
    else if (c < 0x800) { s += (char)(0xC0 | (c >> 6)); s += (char)(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
        s += (char)(0xE0 | (c >> 12)); s += (char)(0x80 | ((c >> 6) & 0x3F)); s += (char)(0x80 | (c & 0x3F));
    } else {
        s += (char)(0xF0 | (c >> 18)); s += (char)(0x80 | ((c >> 12) & 0x3F));
        s += (char)(0x80 | ((c >> 6) & 0x3F)); s += (char)(0x80 | (c & 0x3F));
    }
    return s;
}

bool isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||   // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303F) ||   // radicals, CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x30FF) ||   // Hiragana, Katakana
           (c >= 0x3100 && c <= 0x31FF) ||   // Bopomofo, Hangul compatibility jamo, ...
           (c >= 0x3200 && c <= 0x4DBF) ||   // enclosed, compatibility, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // unified ideographs
           (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) ||   // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

// The ideographic space (0x3000) counts as a space; the no-break space does not, so it gives no
// chance to break.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters that must not start a line (closing punctuation, small kana, prolonged sound mark).
bool noLineStart(char32_t c) {
    static const std::u32string s =
        U")]}»、。，．・：；！？％）］｝〉》」』】〕〗〙〟’”ゝゞーァィゥェォッャュョヮヵヶぁぃぅぇぉっゃゅょゎゕゖㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ々〻‐゠–〜～…‥,.!?:;%";
    return s.find(c) != std::u32string::npos;
}
// Characters that must not end a line (opening brackets).
bool noLineEnd(char32_t c) {
    static const std::u32string s = U"([{«（［｛〈《「『【〔〖〘〝‘“";
    return s.find(c) != std::u32string::npos;
}

bool isHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// Chinese and Japanese may break between any two characters; Korean, like English, puts its
// words between spaces and breaks there (a word longer than the line still breaks inside).
bool breaksAnywhere(char32_t c) { return isCjk(c) && !isHangul(c); }

// The order of the tests matters. The bans on line starts and ends come before the space rule, so
// "a !" does not break before the "!" even though a space precedes it. One Chinese or Japanese
// neighbour is enough to allow a break, so a Latin word may be parted from the ideograph beside
// it.
bool breakBetween(char32_t prev, char32_t cur) {
    if (isSpace(cur)) return false;  // spaces stay with the word before them
    if (noLineStart(cur) || noLineEnd(prev)) return false;
    if (isSpace(prev)) return true;
    return breaksAnywhere(prev) || breaksAnywhere(cur);
}

bool parseColor(std::string v, Color* out) {
    for (char& c : v) c = (char)std::tolower((unsigned char)c);
    static const struct { const char* n; const char* hex; } named[] = {
        {"black", "000000"}, {"white", "ffffff"}, {"red", "ff0000"}, {"green", "00ff00"},
        {"blue", "0000ff"}, {"yellow", "ffff00"}, {"orange", "ffa500"}, {"purple", "a020f0"},
        {"grey", "808080"}, {"gray", "808080"}, {"cyan", "00ffff"}, {"magenta", "ff00ff"},
        {"lightblue", "add8e6"}, {"brown", "a52a2a"},
    };
    std::string hex;
    if (!v.empty() && v[0] == '#') hex = v.substr(1);
    else
        for (auto& n : named)
            if (v == n.n) hex = n.hex;
    // Short forms double each digit: "f80" becomes "ff8800", and a fourth digit becomes the alpha.
    // An unknown name leaves `hex` empty, which the length test below refuses.
    if (hex.size() == 3 || hex.size() == 4) {
        std::string full;
        for (char c : hex) { full += c; full += c; }
        hex = full;
    }
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (char c : hex)
        if (!std::isxdigit((unsigned char)c)) return false;
    auto byte = [&](int k) { return (int)std::strtol(hex.substr(k * 2, 2).c_str(), nullptr, 16); };
    *out = Color::rgba8(byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 255);
    return true;
}

// A percentage is taken of the size in force and "em" of the label's base size; a sign makes a
// plain or px number an offset. With both sizes at 36, "50%" gives 18, "2em" 72, "+4" 40 and "20"
// 20. Results below 1 are raised to 1, and an unknown unit is refused.
bool parseSize(const std::string& v, float current, float base, float* out) {
    if (v.empty()) return false;
    char* end = nullptr;
    bool relative = v[0] == '+' || v[0] == '-';
    float n = std::strtof(v.c_str(), &end);
    if (end == v.c_str()) return false;
    std::string unit(end);
    if (unit == "%") *out = current * n / 100.f;
    else if (unit == "em") *out = base * n;
    else if (unit.empty() || unit == "px") *out = relative ? current + n : n;
    else return false;
    *out = std::max(1.f, *out);
    return true;
}

}  // namespace

// Needs `i` inside `s`. On false the caller treats the "<" as text and must not use the outputs,
// of which `closing` may already have been written.
bool tagAt(const std::string& s, size_t i, size_t* end, std::string* name, std::string* value, bool* closing) {
    if (s[i] != '<') return false;
    size_t close = s.find('>', i + 1);
    if (close == std::string::npos) return false;
    std::string_view body(s.data() + i + 1, close - i - 1);
    *closing = !body.empty() && body[0] == '/';
    if (*closing) body.remove_prefix(1);
    static const char* names[] = {"color", "size", "font", "b", "i", "material", "noparse"};
    for (const char* n : names) {
        size_t len = std::char_traits<char>::length(n);
        // The name must be followed by the end of the tag, "=" or a space, so "<br>" is not taken
        // for "<b>".
        if (body.size() >= len && body.substr(0, len) == n &&
            (body.size() == len || body[len] == '=' || body[len] == ' ')) {
            *end = close + 1;
            *name = n;
            value->clear();
            if (body.size() > len && body[len] == '=') {
                std::string_view v = body.substr(len + 1);
                // A quoted value runs to its matching quote and may hold spaces; an unquoted one
                // stops at the first space. Whatever follows the value is dropped.
                if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
                    char q = v[0];
                    size_t e = v.find(q, 1);
                    *value = std::string(v.substr(1, e == std::string_view::npos ? std::string_view::npos : e - 1));
                } else {
                    size_t e = v.find(' ');
                    *value = std::string(v.substr(0, e));
                }
            }
            return true;
        }
    }
    return false;
}

// "a</noparse>b" becomes "<noparse>a<</noparse>/noparse><noparse>b</noparse>": the first span
// shows "a<", then "/noparse>" is plain text outside any span, and the last span shows "b". Text
// without the closing tag is just wrapped once.
std::string literalText(const std::string& s) {
    // The one thing that ends a noparse span is its closing tag: written inside, it is split so
    // that its "<" stands alone in a span of its own.
    static const std::string kClose = "</noparse>";
    std::string out = "<noparse>";
    for (size_t i = 0;;) {
        size_t at = s.find(kClose, i);
        if (at == std::string::npos) {
            out += s.substr(i);
            break;
        }
        out += s.substr(i, at - i) + "<</noparse>/noparse><noparse>";
        i = at + kClose.size();
    }
    return out + kClose;
}

size_t noparseEnd(const std::string& s, size_t from) {
    size_t at = s.find("</noparse>", from);
    return at == std::string::npos ? s.size() : at;
}

// Color, size and font each have their own stack, so their tags may close in any order relative to
// one another. Text gathers in `buf` and is flushed before a tag changes the style, so it gets the
// style it was written under.
std::vector<Span> parseRich(const std::string& rich, const Style& base, bool tags) {
    std::vector<Span> out;
    std::vector<Color> colors;
    std::vector<float> sizes;
    std::vector<std::string> fonts;
    auto current = [&] {
        Style s = base;
        if (!colors.empty()) {
            s.color = colors.back();
            // The tag's alpha is multiplied by the label's, so a faded label keeps its coloured
            // words faded too.
            s.color.a *= base.color.a;
        }
        if (!sizes.empty()) s.size = sizes.back();
        if (!fonts.empty()) s.font = fonts.back();
        return s;
    };
    std::string buf;
    auto flush = [&] {
        if (buf.empty()) return;
        Style st = current();
        // Joining runs of equal style means tags without effect do not split the text:
        // "a<b>b</b>c" comes out as one span and is later measured as one string.
        if (!out.empty() && !out.back().newline && out.back().style == st) out.back().text += buf;
        else out.push_back({buf, st, false});
        buf.clear();
    };
    for (size_t i = 0; i < rich.size();) {
        size_t end;
        std::string name, value;
        bool closing;
        if (tags && rich[i] == '<' && tagAt(rich, i, &end, &name, &value, &closing)) {
            flush();
            if (name == "noparse") {
                if (closing) {  // a stray closing tag shows nothing
                    i = end;
                    continue;
                }
                // Everything up to the closing tag is text, angle brackets and all.
                size_t stop = noparseEnd(rich, end);
                for (size_t k = end; k < stop; ++k) {
                    if (rich[k] == '\n') {
                        flush();
                        out.push_back({"", current(), true});
                    } else if (rich[k] != '\r') {
                        buf += rich[k];
                    }
                }
                flush();
                // Skips the ten characters of the closing tag; the limit covers a span that was
                // never closed, where `stop` is already the end of the text.
                i = std::min(rich.size(), stop + 10);
                continue;
            }
            if (name == "color") {
                Color c;
                if (closing) { if (!colors.empty()) colors.pop_back(); }
                else if (parseColor(value, &c)) colors.push_back(c);
            } else if (name == "size") {
                float sz;
                if (closing) { if (!sizes.empty()) sizes.pop_back(); }
                else if (parseSize(value, current().size, base.size, &sz)) sizes.push_back(sz);
            } else if (name == "font") {
                if (closing) { if (!fonts.empty()) fonts.pop_back(); }
                else if (!value.empty()) fonts.push_back(value);
            }
            i = end;
            continue;
        }
        char c = rich[i];
        if (c == '\n') {
            flush();
            // The break keeps the current style because its size sets the height of the line if
            // that line is empty.
            out.push_back({"", current(), true});
            ++i;
            continue;
        }
        // Carriage returns are dropped, so a CRLF pair counts as one line break.
        if (c == '\r') { ++i; continue; }
        buf += c;
        ++i;
    }
    flush();
    return out;
}

// ---- layout ----

namespace {

struct Ch {
    char32_t cp;
    int span;
    int index;  // visible character index
};

// Fills lines greedily. run() cuts the spans into paragraphs at the newlines, paragraph() adds
// words to `line`, and commit() turns `line` into a finished Line of pieces and clears it. Spans,
// box and measure are held by reference and must outlive the builder. Piece positions are relative
// to their line until layout() aligns them.
struct Builder {
    Builder(const std::vector<Span>& s, const Box& b, Measure& me, float f) : spans(s), box(b), m(me), fit(f) {}
    const std::vector<Span>& spans;
    const Box& box;
    Measure& m;
    float fit;
    Layout out;
    std::vector<Ch> line;  // characters of the line being filled
    float lineW = 0;       // width so far, trailing spaces included
    float lineSize = 0;    // largest size on the line
    int nextChar = 0;

    float size(int span) const { return spans[span].style.size * fit; }

    // Measures each run of one span as a whole string instead of adding up characters, so spacing
    // that depends on neighbouring letters is counted as it is when the piece is made.
    float widthOf(const std::vector<Ch>& cs, size_t from, size_t to) {
        float w = 0;
        size_t k = from;
        while (k < to) {
            size_t e = k;
            std::string s;
            while (e < to && cs[e].span == cs[k].span) s += encodeUtf8(cs[e++].cp);
            w += m.width(spans[cs[k].span].style.font, size(cs[k].span), s);
            k = e;
        }
        return w;
    }

    void commit(float emptySize, bool wrapped) {
        // Trailing spaces of a wrapped line take no room.
        size_t n = line.size();
        // Only lines ended by wrapping lose their spaces; the last line of a paragraph keeps them,
        // and they count in its width.
        if (wrapped)
            while (n > 0 && isSpace(line[n - 1].cp)) --n;
        Line L;
        // An empty line has no character to take its index from, so run() sets `nextChar` before
        // each paragraph.
        L.firstChar = line.empty() ? nextChar : line.front().index;
        float x = 0;
        size_t k = 0;
        while (k < n) {
            size_t e = k;
            Piece p;
            p.style = spans[line[k].span].style;
            p.style.size *= fit;
            p.firstChar = line[k].index;
            while (e < n && line[e].span == line[k].span) {
                p.text += encodeUtf8(line[e].cp);
                ++p.chars;
                ++e;
            }
            p.x = x;
            p.width = m.width(p.style.font, p.style.size, p.text);
            x += p.width;
            L.maxSize = std::max(L.maxSize, p.style.size);
            L.pieces.push_back(std::move(p));
            k = e;
        }
        // A line without pieces would otherwise have no height; `emptySize` gives it that of the
        // text around it.
        if (L.maxSize <= 0) L.maxSize = emptySize;
        L.width = x;
        L.height = L.maxSize * box.lineSpacing;
        out.lines.push_back(std::move(L));
        line.clear();
        lineW = 0;
        lineSize = 0;
    }

    // Ends with a commit in every case, so an empty paragraph still makes one line. Without
    // wrapping the limit is too large to reach, and a paragraph stays on one line.
    void paragraph(const std::vector<Ch>& cs, float emptySize) {
        float maxW = box.wrap && box.w > 0 ? box.w : 1e30f;
        size_t i = 0;
        bool lineStartWrapped = false;
        while (i < cs.size()) {
            // The next word: up to the next break opportunity.
            size_t j = i + 1;
            while (j < cs.size() && !breakBetween(cs[j - 1].cp, cs[j].cp)) ++j;
            size_t nonSpace = j;
            while (nonSpace > i && isSpace(cs[nonSpace - 1].cp)) --nonSpace;
            // The fit is judged without the trailing spaces, which may hang over the edge. In a
            // width of 100 with 60 used, a word of 40 plus a space of 5 still fits; `lineW`
            // becomes 105, the next word wraps, and commit() drops the space.
            float wCore = widthOf(cs, i, nonSpace);
            float wAll = nonSpace == j ? wCore : widthOf(cs, i, j);
            if (!line.empty() && lineW + wCore > maxW + 0.01f) {
                commit(emptySize, true);
                lineStartWrapped = true;
            }
            if (line.empty() && lineStartWrapped && nonSpace == i) {  // spaces at a wrapped line start
                i = j;
                continue;
            }
            if (line.empty() && wCore > maxW + 0.01f) {
                // A word wider than the line: break it between characters.
                out.brokeWords = true;
                size_t k = i;
                while (k < nonSpace) {
                    // Each part takes at least one character, even one wider than the box, so the
                    // loop moves on in a box of any width.
                    size_t e = k + 1;
                    while (e < nonSpace && widthOf(cs, k, e + 1) <= maxW + 0.01f) ++e;
                    for (size_t q = k; q < e; ++q) line.push_back(cs[q]);
                    lineW = widthOf(cs, k, e);
                    k = e;
                    // The last part stays uncommitted, so the words after it can continue on the
                    // same line.
                    if (k < nonSpace) {
                        commit(emptySize, true);
                        lineStartWrapped = true;
                    }
                }
                for (size_t q = nonSpace; q < j; ++q) line.push_back(cs[q]);
                lineW = widthOf(line, 0, line.size());
                i = j;
                continue;
            }
            for (size_t q = i; q < j; ++q) line.push_back(cs[q]);
            lineW += wAll;
            i = j;
        }
        commit(emptySize, false);
    }

    // Indices run on across spans and count each line break: in "ab\ncd" the letters are 0, 1, 3
    // and 4, the break is 2, and `chars` is 5. caretAt() relies on this numbering.
    void run() {
        std::vector<Ch> para;
        int idx = 0;
        float lastSize = spans.empty() ? 0 : size(0);
        for (size_t s = 0; s < spans.size(); ++s) {
            const Span& sp = spans[s];
            if (sp.newline) {
                nextChar = para.empty() ? idx : para.front().index;
                paragraph(para, size((int)s));
                para.clear();
                ++idx;  // the line break is a character too
                nextChar = idx;
                lastSize = size((int)s);
                continue;
            }
            for (char32_t c : decodeUtf8(sp.text)) para.push_back({c, (int)s, idx++});
            lastSize = size((int)s);
        }
        // The text after the last break is a paragraph even when empty, so a trailing newline adds
        // a blank line, as tall as the newline's own size.
        nextChar = para.empty() ? idx : para.front().index;
        paragraph(para, lastSize);
        out.chars = idx;
    }
};

Layout layoutAt(const std::vector<Span>& spans, const Box& box, Measure& m, float fit, float emptySize) {
    Builder b(spans, box, m, fit);
    // No spans still gives one line without pieces, so an empty label has a line height and a
    // place for the caret.
    if (spans.empty()) {
        Line L;
        L.maxSize = emptySize * fit;
        L.height = L.maxSize * box.lineSpacing;
        b.out.lines.push_back(L);
    } else {
        b.run();
    }
    Layout l = std::move(b.out);
    l.fit = fit;
    for (auto& L : l.lines) {
        l.width = std::max(l.width, L.width);
        l.height += L.height;
    }
    return l;
}

}  // namespace

// Works in a fixed order: find the size factor, then the balanced width at that factor, then
// align. Aligning comes last because it moves the pieces, and each earlier step lays the text out
// anew.
Layout layout(const std::vector<Span>& spans, const Box& box, Measure& m) {
    float emptySize = spans.empty() ? 36 : spans.front().style.size;
    Layout l = layoutAt(spans, box, m, 1, emptySize);
    if (box.shrinkToFit && box.w > 0 && box.h > 0) {
        // Shrinking comes before breaking a word between its letters, unless the word would
        // have to become much smaller than the broken text.
        auto fitsBox = [&](const Layout& t) { return t.height <= box.h + 0.5f && t.width <= box.w + 0.5f; };
        Layout firstFit;
        bool haveFit = false;
        float fit = 1;
        // The first size that fits with a broken word is kept in reserve while smaller sizes are
        // tried for one that breaks none. If that was at factor 1, the tries go on through about
        // 0.61; at about 0.56, below the 0.6 limit, a word still broken brings back factor 1.
        for (;;) {
            if (fitsBox(l)) {
                if (!l.brokeWords) break;
                if (!haveFit) { firstFit = l; haveFit = true; }
                else if (l.fit < firstFit.fit * 0.6f) { l = firstFit; break; }
            }
            // Shrinking stops at about a tenth of the size. Text that never fitted keeps this last
            // layout and may overflow the box.
            if (fit <= 0.1f) {
                if (haveFit) l = firstFit;
                break;
            }
            fit *= 0.92f;
            l = layoutAt(spans, box, m, fit, emptySize);
        }
    }
    if (box.balance && box.wrap && box.w > 0 && l.lines.size() > 1) {
        // The narrowest width with the same lines: halving the range a fixed number of times
        // finds it to a fraction of a unit in any box.
        constexpr int kBalanceSteps = 16;
        // Only the width of this copy changes; the alignment below uses the real box.
        Box narrow = box;
        float lo = 0, hi = box.w;
        // Starting from the full-width layout leaves the text as it was if no narrower width keeps
        // its lines. Sixteen halvings narrow a width of 1000 to about 0.015.
        Layout best = l;
        for (int i = 0; i < kBalanceSteps; ++i) {
            narrow.w = (lo + hi) / 2;
            Layout t = layoutAt(spans, narrow, m, l.fit, emptySize);
            if (t.lines.size() == l.lines.size() && t.brokeWords == l.brokeWords) {
                hi = narrow.w;
                best = std::move(t);
            } else {
                lo = narrow.w;
            }
        }
        l = std::move(best);
    }
    // Alignment in the box; lines stack from the top.
    float y = box.valign == 0 ? 0 : box.valign == 1 ? (box.h - l.height) / 2 : box.h - l.height;
    for (auto& L : l.lines) {
        L.top = y;
        // The extra line spacing is split evenly above and below the text, and the baseline lies
        // 0.88 of the size below the text's top. At size 40 and spacing 1.15 the line is 46 high,
        // so the baseline is 3 + 35.2 = 38.2 under its top.
        L.baseline = y + (L.height - L.maxSize) / 2 + 0.88f * L.maxSize;
        // A line wider than the box gets a negative offset, so centred text runs over both sides
        // equally and right-aligned text over the left.
        L.x = box.halign == 0 ? 0 : box.halign == 1 ? (box.w - L.width) / 2 : box.w - L.width;
        // Turns positions within the line into positions within the box, which caretAt() expects.
        for (auto& p : L.pieces) p.x += L.x;
        y += L.height;
    }
    return l;
}

Caret caretAt(const Layout& l, int index, Measure& m) {
    Caret c;
    if (l.lines.empty()) return c;
    const Line* line = &l.lines.front();
    // Picks the last line starting at or before `index`. In "ab\ncd", index 2 is the break itself
    // and stays on the first line, after "b"; index 3 goes to the start of the second.
    for (auto& L : l.lines)
        if (L.firstChar <= index) line = &L;
    c.top = line->top + (line->height - line->maxSize) / 2;
    c.height = line->maxSize;
    c.x = line->x;
    for (auto& p : line->pieces) {
        if (index < p.firstChar) break;
        if (index < p.firstChar + p.chars) {
            auto cps = decodeUtf8(p.text);
            // The caret stands after the characters before it, so their width is measured as one
            // string in the piece's already scaled size.
            std::string pre;
            for (int k = 0; k < index - p.firstChar; ++k) pre += encodeUtf8(cps[k]);
            c.x = p.x + m.width(p.style.font, p.style.size, pre);
            return c;
        }
        // Leaves the caret at the end of this piece if no later one holds `index`, which also
        // covers spaces dropped at a wrap and an index past the end.
        c.x = p.x + p.width;
    }
    return c;
}

}  // namespace gp::text
