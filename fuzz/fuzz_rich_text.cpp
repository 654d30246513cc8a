// The labels' rich-text reader on any text: tags, noparse spans, UTF-8, then line breaking and
// the caret in a box, with a measure that gives every character the same width. A player's
// text wrapped by literalText must read back as written (carriage returns aside).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/text_layout.h"

namespace {

struct EvenMeasure : gp::text::Measure {
    float width(const std::string&, float size, const std::string& utf8) override {
        return 0.6f * size * (float)gp::text::decodeUtf8(utf8).size();
    }
};

std::string shown(const std::vector<gp::text::Span>& spans) {
    std::string s;
    for (const auto& sp : spans) s += sp.newline ? std::string("\n") : sp.text;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    gp::text::Style base;
    EvenMeasure m;
    // A label's usual box (wrapped, shrunk to fit) and a single line that neither wraps nor shrinks.
    gp::text::Box label;
    label.w = 600;
    label.h = 300;
    gp::text::Box line = label;
    line.wrap = false;
    line.shrinkToFit = false;
    for (bool tags : {true, false}) {
        auto spans = gp::text::parseRich(text, base, tags);
        for (const gp::text::Box& box : {label, line}) {
            gp::text::Layout l = gp::text::layout(spans, box, m);
            gp::text::caretAt(l, l.chars / 2, m);
            gp::text::caretAt(l, l.chars + 1, m);
        }
    }
    std::string asWritten;
    for (char c : text)
        if (c != '\r') asWritten += c;
    if (shown(gp::text::parseRich(gp::text::literalText(text), base)) != asWritten) std::abort();
    return 0;
}
