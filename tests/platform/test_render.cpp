// The presentation layer: language names, rich text and line breaking, the language fonts, text
// caching, drawing of pictures, the letterbox, the text field's caret, and a test screen in all
// five languages rendered headless to PNG (kept in $GRIMPAW_SHOT_DIR when set).
#include <cstdlib>
#include <map>

#include "harness.h"
#include "platform/storage/assets.h"
#include "platform/core/device.h"
#include "platform/render/render.h"
#include "platform/render/text_layout.h"
#include "platform/core/ui.h"

using namespace gp;
using namespace gp::test;

namespace {

// The script part of a locale outranks its region: zh-HK gives ChineseTraditional, but zh-Hans-HK
// gives ChineseSimplified, and zh-Hant-CN stays traditional. Both _ and - separate the parts, and
// a suffix such as .UTF-8 or @euro does not change the answer. A locale that names no language,
// "C" or the empty string, must give "Unknown".
TEST(DeviceLanguage, LocalesMapToTheNamesTheGameReads) {
    const std::map<std::string, std::string> cases{
        {"ja_JP", "Japanese"},          {"ja", "Japanese"},
        {"en_US", "English"},           {"en-GB.UTF-8", "English"},
        {"zh_TW", "ChineseTraditional"}, {"zh-HK", "ChineseTraditional"},
        {"zh_MO", "ChineseTraditional"}, {"zh-Hant", "ChineseTraditional"},
        {"zh-Hant-CN", "ChineseTraditional"}, {"zh_CN", "ChineseSimplified"},
        {"zh-Hans-HK", "ChineseSimplified"}, {"zh", "ChineseSimplified"},
        {"zh_SG.UTF-8", "ChineseSimplified"}, {"ko_KR.UTF-8", "Korean"},
        {"fr_FR", "French"},            {"de_DE@euro", "German"},
        {"C", "Unknown"},               {"", "Unknown"},
    };
    for (auto& [locale, name] : cases) EXPECT_EQ(languageNameForLocale(locale), name) << locale;

    Device d;
    // The override goes through the same mapping as a real locale, so it takes a locale such as
    // ko-KR and not a language name, and the result does not depend on the machine running the
    // test.
    d.languageOverride = "ko-KR";
    EXPECT_EQ(d.systemLanguage(), "Korean");
}

// A fixed-width measure: ASCII is half an em, everything else a whole em.
struct FakeMeasure : text::Measure {
    // The font name is ignored, so expected widths follow from the text alone: at size 20, "ab" is
    // 20 wide and "あ" is 20 wide. The text is decoded first, so a kana of three UTF-8 bytes counts
    // once.
    float width(const std::string&, float size, const std::string& utf8) override {
        float w = 0;
        for (char32_t c : text::decodeUtf8(utf8)) w += c < 0x80 ? size * 0.5f : size;
        return w;
    }
};

// Joins the pieces of each line, so that a change of style inside a line does not matter to the
// comparison. A blank line has no text to add but still yields an empty string, which the
// "one\n\ntwo" case relies on.
std::vector<std::string> lineTexts(const text::Layout& l) {
    std::vector<std::string> out;
    for (auto& line : l.lines) {
        std::string s;
        for (auto& p : line.pieces) s += p.text;
        out.push_back(s);
    }
    return out;
}

TEST(RichText, TagsSetColourSizeAndFontAndCountNoCharacters) {
    text::Style base;
    base.font = "jp_font";
    base.size = 40;
    // Half-transparent white: the alpha of 128 has to survive the <color> tag, which gives only
    // red, green and blue, and the green of 255 shows whether that tag took effect.
    base.color = Color::rgba8(255, 255, 255, 128);
    std::string rich = "ab<color=#ff0000>赤<size=20>小</size></color>\n<font=\"ko_font\" material=\"x\">한</font><b>x</b> <tag>";
    auto spans = text::parseRich(rich, base);
    // The six are "ab", "赤", "小", the line break, "한" and "x <tag>". The break is a span of its
    // own, and dropping <b> lets the x join the text after it. This must be an ASSERT because the
    // lines below index up to spans[5].
    ASSERT_EQ(spans.size(), 6u);
    EXPECT_EQ(spans[0].text, "ab");
    EXPECT_EQ(spans[1].text, "赤");
    EXPECT_EQ(spans[1].style.color.r8(), 255);
    EXPECT_EQ(spans[1].style.color.g8(), 0);
    EXPECT_EQ(spans[1].style.color.a8(), 128) << "the label's alpha applies to tag colours";
    EXPECT_EQ(spans[2].text, "小");
    EXPECT_FLOAT_EQ(spans[2].style.size, 20);
    EXPECT_TRUE(spans[3].newline);
    EXPECT_EQ(spans[4].text, "한");
    EXPECT_EQ(spans[4].style.font, "ko_font");
    EXPECT_EQ(spans[5].text, "x <tag>") << "<b> is dropped; an unknown tag is text";
    EXPECT_EQ(spans[5].style.font, "jp_font");

    // The layout's character count is the typewriter's count.
    FakeMeasure m;
    text::Box box{1000, 1000};
    // Two separate counts of the same markup have to agree; if they drifted apart, a typewriter
    // effect would stop short of the end of the text or run on past it.
    EXPECT_EQ(text::layout(spans, box, m).chars, visibleLength(rich));

    // Text shown as written inside a line of markup: a player's name, whatever it holds.
    for (std::string name : {"<size=300>big</size>", "a</noparse>b<color=red>", "</noparse>", "ねこ"}) {
        // The names try to open tags, to close the enclosing colour's protection with </noparse>,
        // or both. Wrapping the line in red makes an escape visible: the green value is 0 inside
        // the tag and 255 in the base style, and a size tag that took effect would move the size
        // off 40.
        std::string line = "<color=#ff0000>" + text::literalText(name) + "</color>";
        auto s = text::parseRich(line, base);
        std::string shown;
        // The name may come back as several spans, so the text is gathered from all of them and
        // the style is checked on each one.
        for (auto& sp : s) {
            shown += sp.text;
            EXPECT_EQ(sp.style.size, 40) << name;
            EXPECT_EQ(sp.style.color.g8(), 0) << name;
        }
        EXPECT_EQ(shown, name);
        EXPECT_EQ(plainText(line), name);
        EXPECT_EQ(text::layout(s, box, m).chars, visibleLength(line)) << name;
    }
}

TEST(RichText, LinesBreakAtSpacesInEnglishAndAnywhereInCjk) {
    FakeMeasure m;
    text::Style base;
    base.size = 20;  // ASCII 10 wide, CJK 20 wide
    text::Box box{100, 1000};
    // With shrinking on, the layout could scale a long text down instead of breaking it, and the
    // widths worked out for size 20 would no longer hold.
    box.shrinkToFit = false;
    box.halign = 0;
    struct Case { const char* text; std::vector<std::string> lines; };
    // The line is 100 wide. "the quick" takes 90, and " brown" would make it 150, so it breaks
    // there. Five kanji fill the line exactly. In the 。 case "あいうえお" would also fit, but the 。
    // would then start the next line, so お moves down with it. "한국어 시작" needs 60 + 10 + 40 = 110,
    // so it breaks at the space.
    const Case cases[] = {
        {"the quick brown fox", {"the quick", "brown fox"}},
        {"abcdefghijklmnop", {"abcdefghij", "klmnop"}},           // a word wider than the line
        {"難易度を選んでください", {"難易度を選", "んでくださ", "い"}},
        {"あいうえお。か", {"あいうえ", "お。か"}},                   // no line starts with 。
        {"「あいう」えおか", {"「あいう」", "えおか"}},
        {"한국어 시작 한국", {"한국어", "시작 한국"}},        // Korean breaks at spaces
        {"one\n\ntwo", {"one", "", "two"}},
    };
    for (auto& c : cases) {
        auto l = text::layout(text::parseRich(c.text, base), box, m);
        EXPECT_EQ(lineTexts(l), c.lines) << c.text;
        // A full line is exactly 100 wide, so the small allowance is there for float rounding
        // only.
        for (auto& line : l.lines) EXPECT_LE(line.width, box.w + 0.01f) << c.text;
    }

    // Shrink to fit scales the text down until it fits; alignment places the lines.
    text::Box small{100, 30};
    small.halign = 2;
    auto l = text::layout(text::parseRich("the quick brown fox", base), small, m);
    EXPECT_LT(l.fit, 1.f);
    EXPECT_LE(l.height, 30.5f);
    EXPECT_NEAR(l.lines[0].x + l.lines[0].width, 100, 0.01f) << "right aligned";
    // Seven letters at 10 each make 70, wider than the box of 60. With shrinking on, the scale
    // falls to about 60/70 to keep the word whole, whereas the 16-letter word above was split
    // because shrinking was off.
    auto word = text::layout(text::parseRich("Grimpaw", base), text::Box{60, 100}, m);
    EXPECT_EQ(lineTexts(word), std::vector<std::string>{"Grimpaw"}) << "a word shrinks rather than breaks";
    EXPECT_LE(word.width, 60.5f);

    // The caret after the third character of the second line.
    auto two = text::layout(text::parseRich("ab\ncdef", base), box, m);
    // The line break counts as a character: a, b, the break, c, d and e make six, so the caret
    // stands before f, three letters of 10 into the second line.
    auto caret = text::caretAt(two, 6, m);
    EXPECT_NEAR(caret.x, 30, 0.01f);
    // The caret is as tall as the text size, 20, and is centred in a line that may be taller than
    // that.
    EXPECT_NEAR(caret.top, two.lines[1].top + (two.lines[1].height - 20) / 2, 0.01f);
}

TEST(Viewport, LetterboxesTheCanvasAndMapsBothWays) {
    Viewport v;
    // The scale is the smaller of the two ratios to the 750 by 1334 canvas: 1500/750 is 2 and
    // 1334/1334 is 1, so 1 is used. The spare 750 pixels are split evenly, 375 on each side.
    v.fit(1500, 1334);  // wide: bars left and right
    EXPECT_FLOAT_EQ(v.scale, 1);
    EXPECT_FLOAT_EQ(v.offX, 375);
    EXPECT_FLOAT_EQ(v.offY, 0);
    v.fit(750, 2668);   // tall: bars above and below
    EXPECT_FLOAT_EQ(v.scale, 1);
    EXPECT_FLOAT_EQ(v.offY, 667);
    v.fit(375, 667);
    EXPECT_FLOAT_EQ(v.scale, 0.5f);
    // The canvas has its origin in the centre, so (0, 667) is the middle of its top edge. At half
    // scale that is pixel x 375 * 0.5 = 187.5 and pixel y 0.
    Vec2 top = v.toPixels({0, 667});
    EXPECT_FLOAT_EQ(top.x, 187.5f);
    EXPECT_FLOAT_EQ(top.y, 0) << "y grows upwards on the canvas";
    for (Vec2 p : {Vec2{0, 0}, Vec2{-375, -667}, Vec2{120.5f, -300}}) {
        Vec2 q = v.toCanvas(v.toPixels(p));
        EXPECT_NEAR(q.x, p.x, 1e-3f);
        EXPECT_NEAR(q.y, p.y, 1e-3f);
    }
}

// ---- drawing, headless ----

// Samples of each language font; the last three are story font tags.
const std::pair<const char*, const char*> kSamples[] = {
    {"jp_font", "普通 憤怒 殺意 怨毒 難易度 スタート Easy Normal"},
    {"ch_font", "難易度 繁體 開始遊戲 排行榜"},
    {"ch_font2", "简体 繁體 难易度 开始游戏 排行榜"},
    {"ko_font", "한국어 시작 난이도 랭킹"},
    {"chine SDF", "繁體中文"},
    {"mini-jian-caocuyuan SDF", "简体中文"},
    {"kankoku SDF", "한국어"},
};

TEST(LanguageFonts, EachCoversItsSampleTexts) {
    Harness h({}, 7, true);
    ASSERT_TRUE(h.e().renderer);
    ASSERT_FALSE(h.e().assets->fontFile.empty()) << "Noto Sans CJK is installed";
    for (auto& [font, sample] : kSamples) {
        std::string missing;
        EXPECT_TRUE(h.e().renderer->fontCovers(font, sample, &missing)) << font << " lacks " << missing;
    }
    std::string missing;
    // A grinning face, then a heart followed by a variation selector. The selector only picks the
    // emoji form of the heart and must not be reported as a missing glyph.
    EXPECT_TRUE(h.e().renderer->fontCovers("jp_font", "ok \xF0\x9F\x98\x80 \xE2\x9D\xA4\xEF\xB8\x8F", &missing))
        << "emoji are drawn by the colour emoji face after the language face; lacks " << missing;
    // U+1D11E, a musical clef. Only this character may be put in the missing text, not the covered
    // "ok " before it.
    EXPECT_FALSE(h.e().renderer->fontCovers("jp_font", "ok \xF0\x9D\x84\x9E", &missing));
    EXPECT_EQ(missing, "\xF0\x9D\x84\x9E") << "a glyph no face has is named";
}

// A test screen: labels in all five languages with rich text, tinted, sliced and plain pictures,
// a button and a focused text field with a composition in progress.
const char* kScreen = R"({"roots": [{"name": "Canvas", "size": [750, 1334], "children": [
  {"name": "Bg", "size": [750, 1334], "components": [{"type": "Image", "sprite": "bg_mode0"}]},
  {"name": "Panel", "pos": [0, 260], "size": [680, 700], "components": [
    {"type": "Image", "sprite": "panel", "imageType": "sliced", "border": 30}], "children": [
    {"name": "Ja", "pos": [0, 270], "size": [640, 70], "components": [{"type": "Label", "font": "jp_font",
      "fontSize": 40, "color": "#2b2036", "text": "難易度：<color=#c8223a>普通</color> 憤怒 殺意 <size=28>怨毒</size>"}]},
    {"name": "En", "pos": [0, 190], "size": [640, 70], "components": [{"type": "Label", "font": "jp_font",
      "fontSize": 40, "color": "#2b2036", "text": "Difficulty: <color=#c8223a>Easy</color> Normal"}]},
    {"name": "Tc", "pos": [0, 110], "size": [640, 70], "components": [{"type": "Label", "font": "ch_font",
      "fontSize": 40, "color": "#2b2036", "text": "難易度 繁體 <font=\"chine SDF\" material=\"m\">開始遊戲</font>"}]},
    {"name": "Sc", "pos": [0, 30], "size": [640, 70], "components": [{"type": "Label", "font": "ch_font2",
      "fontSize": 40, "color": "#2b2036", "text": "难易度 简体 繁體 开始游戏"}]},
    {"name": "Ko", "pos": [0, -50], "size": [640, 70], "components": [{"type": "Label", "font": "ko_font",
      "fontSize": 40, "color": "#2b2036", "text": "한국어 시작 <color=#3050c0>난이도</color>"}]},
    {"name": "Wrap", "pos": [0, -200], "size": [600, 200], "components": [{"type": "Label", "font": "jp_font",
      "fontSize": 34, "color": "#1a1226", "align": "left", "outline": "#ffffff", "outlineWidth": 2,
      "text": "ぐりむぱうは猫の幽霊です。同じ色の仲間に触れたらタップしてください。\nTap a Grimpaw touching its kind."}]}]},
  {"name": "Cats", "pos": [0, -230], "size": [10, 10], "children": [
    {"name": "C0", "pos": [-240, 0], "size": [150, 150], "components": [{"type": "Image", "sprite": "grimpaw_0"}]},
    {"name": "C1", "pos": [-80, 0], "size": [150, 150], "rot": [0, 0, 20], "components": [{"type": "Image", "sprite": "grimpaw_1"}]},
    {"name": "C2", "pos": [80, 0], "size": [150, 150], "components": [{"type": "Image", "sprite": "grimpaw_2", "color": "#80ff80"}]},
    {"name": "Jar", "pos": [240, 0], "size": [150, 150], "components": [{"type": "Image", "sprite": "jar", "preserveAspect": true}]}]},
  {"name": "Start", "pos": [0, -400], "size": [360, 100], "components": [
    {"type": "Image", "sprite": "button", "imageType": "sliced", "border": 30}, {"type": "Button"}], "children": [
    {"name": "Text", "size": [340, 90], "components": [{"type": "Label", "font": "jp_font", "fontSize": 44,
      "text": "スタート"}]}]},
  {"name": "Name", "pos": [0, -530], "size": [500, 80], "components": [
    {"type": "Image", "color": "#ffffffd0"}, {"type": "InputField", "textLabel": "Canvas/Name/Text",
      "placeholder": "Canvas/Name/Hint", "characterLimit": 10}], "children": [
    {"name": "Text", "size": [470, 70], "components": [{"type": "Label", "font": "jp_font", "fontSize": 40,
      "color": "#1a1226", "align": "left", "text": ""}]},
    {"name": "Hint", "size": [470, 70], "components": [{"type": "Label", "font": "jp_font", "fontSize": 40,
      "color": "#80808080", "align": "left", "text": "名前を入力"}]}]}]}]})";

// Counts the pixels in a rectangle whose red, green and blue differ from the given colour by more
// than 30 in total; alpha is ignored. x1 and y1 are exclusive. Nothing is clamped, so the caller
// must keep the rectangle inside the picture.
int differingPixels(const Image8& img, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.rgba[((size_t)y * img.w + x) * 4];
            if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) > 30) ++n;
        }
    return n;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own harness and a
// freshly loaded screen. A failed ASSERT in SetUp skips the test body, which is why the bodies use
// the renderer without checking it.
class Screen : public ::testing::Test {
protected:
    Harness h{{}, 7, true};
    void SetUp() override {
        ASSERT_TRUE(h.e().renderer);
        h.loadText(kScreen);
    }
};

TEST_F(Screen, RendersEveryLanguageAndPictureAndCachesText) {
    h.frames(2);
    Renderer& r = *h.e().renderer;
    // The count is taken once the screen has been drawn, as the baseline for the steady frames and
    // for the changed label below.
    uint64_t rendered = r.glyphRenders;
    EXPECT_GT(rendered, 100u);
    h.frames(5);
    EXPECT_EQ(r.glyphRenders, rendered) << "a steady frame renders no glyphs";

    auto* ko = h.find("Canvas/Panel/Ko")->get<Label>();
    ko->SetText("한국어 시작!");
    h.frames(1);
    // "한국어 시작!" is seven characters with its space. The first six were already on screen in the
    // old text and still count again, so what is kept is a label's rendered text, not single
    // glyphs.
    EXPECT_EQ(r.glyphRenders, rendered + 7) << "only the changed label renders again";

    // Every label's text is covered by its font.
    for (const char* path : {"Canvas/Panel/Ja", "Canvas/Panel/En", "Canvas/Panel/Tc", "Canvas/Panel/Sc",
                             "Canvas/Panel/Ko", "Canvas/Panel/Wrap", "Canvas/Start/Text"}) {
        // The text is read from the live label, so Ko is checked with the string set above, not
        // the one in the screen's description.
        auto* l = h.find(path)->get<Label>();
        std::string missing;
        EXPECT_TRUE(r.fontCovers(l->font.name, l->text, &missing)) << path << " lacks " << missing;
    }

    Image8 img = r.capture();
    ASSERT_EQ(img.w, 750);
    ASSERT_EQ(img.h, 1334);
    // The cats stand at canvas y = -230, i.e. pixel row 667 + 230; each shows its picture.
    int row = 667 + 230;
    // Row 767 lies between the panel, which ends at row 757, and the first picture, which starts
    // at row 822, so this pixel belongs to the background.
    const uint8_t* bg = &img.rgba[((size_t)(row - 130) * 750 + 375 - 240) * 4];  // above them: background
    // Each window is 80 by 80, or 6400 pixels, well inside a picture 150 wide. An eighth of them
    // must differ from the background; a picture that was not drawn would leave close to none.
    for (int cx : {375 - 240, 375 - 80, 375 + 80, 375 + 240})
        EXPECT_GT(differingPixels(img, cx - 40, row - 40, cx + 40, row + 40, bg[0], bg[1], bg[2]), 800) << cx;

    if (const char* dir = std::getenv("GRIMPAW_SHOT_DIR")) EXPECT_TRUE(r.savePNG(std::string(dir) + "/render_test.png"));
    auto jpeg = r.captureJPEG(85);
    // The length is asserted before the first two bytes are read; FF D8 is the marker that starts
    // every JPEG.
    ASSERT_GT(jpeg.size(), 1000u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
}

TEST_F(Screen, TextFieldShowsTheCompositionWithTheCaretAtIt) {
    auto* field = h.find("Canvas/Name")->get<InputField>();
    h.frames(1);
    h.tap(h.find("Canvas/Name"));
    h.frames(1);
    ASSERT_TRUE(field->focused);
    h.e().input->textInput("ぐり");
    // The first call commits text and the second sets a composition still in progress, with its
    // cursor after one character. The label has to show both joined, and the caret goes after the
    // む.
    h.e().input->textEditing("む", 1);
    h.frames(1);
    EXPECT_EQ(h.find("Canvas/Name/Text")->get<Label>()->text, "ぐりむ");
    EXPECT_FALSE(h.find("Canvas/Name/Hint")->activeSelf());
    Renderer& r = *h.e().renderer;
    ASSERT_TRUE(r.caretShown);
    // The field's left edge is at pixel 375 - 235; three 40-unit characters put the caret near 260.
    EXPECT_NEAR(r.caretRect.x, 375 - 235 + 120, 12);
    // The field sits at canvas y -530, which is pixel row 667 + 530; the middle of the caret is
    // compared, so its exact height does not matter.
    EXPECT_NEAR(r.caretRect.y + r.caretRect.h / 2, 667 + 530, 20);
    if (const char* dir = std::getenv("GRIMPAW_SHOT_DIR")) EXPECT_TRUE(r.savePNG(std::string(dir) + "/render_field.png"));
    h.e().input->keyEnter();
    h.frames(1);
    EXPECT_FALSE(r.caretShown);

    // What the player types is shown as typed: angle brackets are not markup in a name.
    h.tap(h.find("Canvas/Name"));
    // Three backspaces empty the field whether or not Enter kept the composed む, since it holds
    // three characters at most.
    for (int i = 0; i < 3; ++i) h.e().input->keyBackspace();
    // Exactly ten characters, the field's limit, so the whole tag fits.
    h.e().input->textInput("<size=300>");
    h.frames(1);
    EXPECT_EQ(field->text, "<size=300>");
    // Ten characters at about 0.55 of 40 units put the caret near 360. Had the tag been obeyed, no
    // text would show and the caret would stay at the left edge, 140, far outside the allowance of
    // 60.
    EXPECT_NEAR(r.caretRect.x, 375 - 235 + 10 * 40 * 0.55, 60) << "ten characters of the usual size before the caret";
}

// A name with emoji, typed into the field: the emoji are drawn in colour from the emoji face,
// at the size of the text around them, and the caret follows them.
TEST_F(Screen, EmojiInANameAreDrawnInColour) {
    auto* field = h.find("Canvas/Name")->get<InputField>();
    h.frames(1);
    h.tap(h.find("Canvas/Name"));
    h.frames(1);
    ASSERT_TRUE(field->focused);
    h.e().input->textInput("ねこ\xF0\x9F\x98\x80");  // ねこ😀
    h.frames(1);
    Renderer& r = *h.e().renderer;
    Image8 img = r.capture();
    // The grinning face is yellow; nothing else on the white field is.
    int yellow = 0, x0 = 375 - 235, x1 = 375 + 235, y0 = 667 + 530 - 35, y1 = 667 + 530 + 35;
    // The bounds start inverted, each at the opposite edge, so the first yellow pixel sets all
    // four.
    int left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.rgba[((size_t)y * img.w + x) * 4];
            // The limit on blue rules out the white field, and the high red and green rule out the
            // dark text.
            if (p[0] > 200 && p[1] > 150 && p[2] < 110) {
                ++yellow;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    EXPECT_GT(yellow, 400) << "the emoji is drawn in its colours, not as a box";
    EXPECT_NEAR(left, x0 + 80, 12) << "after two 40-unit characters";
    EXPECT_NEAR(bottom - top, 40, 10) << "about as tall as the 40-unit text";
    // The emoji is allowed about 50 units of advance, more than the 40 of a kana, so the caret is
    // expected near 140 + 80 + 50 = 270.
    EXPECT_NEAR(r.caretRect.x, x0 + 80 + 50, 12) << "the caret after it";
    if (const char* dir = std::getenv("GRIMPAW_SHOT_DIR")) EXPECT_TRUE(r.savePNG(std::string(dir) + "/render_emoji.png"));
}

TEST(Drawing, ScrollViewClipsItsContent) {
    Harness h({}, 7, true);
    ASSERT_TRUE(h.e().renderer);
    h.loadText(R"({"roots": [{"name": "View", "size": [200, 200], "components": [
      {"type": "ScrollView", "content": "View/Content"}], "children": [
      {"name": "Content", "size": [200, 600], "components": [{"type": "Image", "color": "#ff0000"}]}]}]})");
    h.frames(1);
    Image8 img = h.e().renderer->capture();
    auto red = [&](int x, int y) {
        const uint8_t* p = &img.rgba[((size_t)y * img.w + x) * 4];
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
    };
    // The view is 200 tall around row 667, so it covers rows 567 to 767. The probes at 572 and 562
    // stand five pixels either side of its top edge, which catches a clip that is slightly off.
    EXPECT_TRUE(red(375, 667));
    EXPECT_TRUE(red(375, 667 - 95));
    EXPECT_FALSE(red(375, 667 - 105)) << "content above the view is clipped";
    EXPECT_FALSE(red(375, 667 + 250)) << "content below the view is clipped";
}

// The position is given as fractions of the picture's size. A transparent point gives 0 and an
// unknown picture gives -1, so a caller has to tell the two apart.
TEST_F(Screen, SpriteAlphaFollowsThePicture) {
    Renderer& r = *h.e().renderer;
    EXPECT_GT(r.spriteAlpha("grimpaw_0", 0.5f, 0.5f), 200) << "the body is opaque";
    EXPECT_EQ(r.spriteAlpha("grimpaw_0", 0.01f, 0.01f), 0) << "the corner is empty";
    EXPECT_EQ(r.spriteAlpha("no_such_picture", 0.5f, 0.5f), -1) << "not readable";
}

// The title's name field, empty: its caret stands where the "No Name" placeholder begins, and once
// a letter is typed, after that letter.
TEST(Drawing, AnEmptyFieldsCaretStandsAtTheStartOfItsPlaceholder) {
    Harness h({}, 7, true);
    h.launchGame(1);
    h.tap(h.find("Title/Buttons/Menu"));
    h.frames(2);
    GameObject* field = h.find("Menu/NameField");
    h.tap(field);
    h.frames(1);
    Renderer& r = *h.e().renderer;
    ASSERT_TRUE(r.caretShown);
    Vec2 lo, hi;
    // The bounds come back in canvas units and need the viewport to be compared with the caret,
    // which is in pixels. They are used only after the call has returned true.
    ASSERT_TRUE(r.drawnTextBounds(*h.find("Menu/NameField/Placeholder")->get<Label>(), &lo, &hi));
    float start = r.viewport.toPixels(lo).x;
    EXPECT_NEAR(r.caretRect.x, start, 8) << "at the placeholder's first letter, not amid it";
    if (const char* dir = std::getenv("GRIMPAW_SHOT_DIR"))
        EXPECT_TRUE(r.savePNG(std::string(dir) + "/name_field_empty.png"));
    h.e().input->textInput("G");
    h.frames(1);
    // The same corners are filled again, now from the field's own text instead of the placeholder:
    // the caret is compared with the right end, hi, where the empty field used the left end, lo.
    ASSERT_TRUE(r.drawnTextBounds(*h.find("Menu/NameField/Text")->get<Label>(), &lo, &hi));
    EXPECT_NEAR(r.caretRect.x, r.viewport.toPixels(hi).x, 8) << "after the letter typed";
}

}  // namespace
