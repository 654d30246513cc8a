// Text stays inside its art: the labels that sit on a picture (the logo beside its seal stamp,
// the ranking tabs, the results ribbon, the menu's contact lines, the credits) or fly near the
// screen's edge (the straw doll's curse words) are drawn, in all five languages, with the real
// fonts and layout, and the rectangle of their drawn glyphs is checked against the art's.
// With GRIMPAW_SHOTS_DIR set, each screen is also saved as fit_<screen>_<language>.png.
#include <algorithm>
#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/render/text_layout.h"
#include "platform/core/ui.h"
#include "ads/banner_ad.h"
#include "state/game_manager.h"
#include "strawdoll/strawdoll_parts.h"
#include "state/canvas.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;

namespace {

struct Box {
    Vec2 lo, hi;
    bool contains(const Box& o) const {
        return o.lo.x >= lo.x - kSlack && o.lo.y >= lo.y - kSlack && o.hi.x <= hi.x + kSlack && o.hi.y <= hi.y + kSlack;
    }
    bool overlaps(const Box& o) const { return o.lo.x < hi.x && o.hi.x > lo.x && o.lo.y < hi.y && o.hi.y > lo.y; }
    Box inset(float dx, float dy) const { return {{lo.x + dx, lo.y + dy}, {hi.x - dx, hi.y - dy}}; }
    // Rounding of glyph surfaces to whole pixels.
    static constexpr float kSlack = 1.f;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.lo.x << ", " << b.lo.y << " .. " << b.hi.x << ", " << b.hi.y << "]";
}

// The canvas rectangle of an object's own rectangle, or of a part of it given in fractions of
// its width and height from the bottom-left (a picture's face inside its frame).
Box rectOf(const GameObject* o, float fx0 = 0, float fy0 = 0, float fx1 = 1, float fy1 = 1) {
    const auto& t = o->t;
    Affine m = o->worldMatrix();
    Box b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (float fx : {fx0, fx1})
        for (float fy : {fy0, fy1}) {
            Vec2 p = m.apply({(fx - t.pivot.x) * t.size.x, (fy - t.pivot.y) * t.size.y});
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
    return b;
}

const Box kCanvas{{-grimpaw::kCanvasW / 2, -grimpaw::kCanvasH / 2}, {grimpaw::kCanvasW / 2, grimpaw::kCanvasH / 2}};

// The seal stamp of the title emblem, in the emblem picture's units (520 × 200, from the top-left):
// a 52-unit square turned 6° about (452, 138), so 29 units each way.
constexpr float kSealX = 452, kSealY = 138, kSealHalf = 29, kEmblemW = 520, kEmblemH = 200;
// The dark button picture: its face ends at the inner line 11 units in from each edge, and text
// keeps a unit of air from it.
constexpr float kButtonRim = 12;
// The ribbon picture (280 × 64) carries its caption on the band from x 30 to 250, y 8 to 50.
constexpr float kRibbonW = 280, kRibbonH = 64, kRibbonFace[4] = {30, 8, 250, 50};
// The menu panel's gold frame: its face starts 30 units in.
constexpr float kPanelFrame = 30;

struct Screen {
    Harness& h;
    int language;
    const char* name;
    // Draws the current state; with GRIMPAW_SHOTS_DIR set, saves it.
    void draw() {
        h.e().renderer->drawFrame(h.e());
        if (const char* dir = std::getenv("GRIMPAW_SHOTS_DIR")) {
            std::filesystem::create_directories(dir);
            h.e().renderer->savePNG(std::string(dir) + "/fit_" + name + "_" + std::to_string(language) + ".png");
        }
    }
    Box text(const std::string& path) {
        GameObject* o = h.find(path);
        Box b{{0, 0}, {0, 0}};
        EXPECT_TRUE(o && o->get<Label>() && h.e().renderer->drawnTextBounds(*o->get<Label>(), &b.lo, &b.hi))
            << path << " drew no text";
        return b;
    }
    void inside(const std::string& path, const Box& art, const char* what) {
        Box t = text(path);
        EXPECT_TRUE(art.contains(t)) << name << " in language " << language << ": " << path << " " << t
                                     << " runs out of " << what << " " << art << " (text \""
                                     << h.find(path)->get<Label>()->text << "\")";
    }
};

std::string saved(int language, bool allEndings) {
    std::map<std::string, int> keys{{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}};
    if (allEndings)
        for (int i = 1; i <= 4; ++i) keys["STILL" + std::to_string(i)] = 1;
    return savedDir(keys);
}

}  // namespace

TEST(TextFit, TitleLogoRankingTabsMenuAndCreditsStayInsideTheirArt) {
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        Harness h(saved(language, true), 7, true);
        h.e().setDrawEnabled(false);
        h.load("Game");
        h.run(1.f);

        Screen title{h, language, "title"};
        title.draw();
        // The logo keeps clear of the seal stamp and of the screen's sides.
        Box seal = rectOf(h.find("Title/Logo/Emblem"), (kSealX - kSealHalf) / kEmblemW,
                          1 - (kSealY + kSealHalf) / kEmblemH, (kSealX + kSealHalf) / kEmblemW,
                          1 - (kSealY - kSealHalf) / kEmblemH);
        Box logo = title.text("Title/Logo/Name");
        EXPECT_FALSE(seal.overlaps(logo)) << "the logo " << logo << " runs over the seal " << seal;
        title.inside("Title/Logo/Name", kCanvas, "the screen");

        h.tap(h.find("Title/Buttons/Ranking"));
        h.run(1.f);
        Screen ranking{h, language, "ranking"};
        ranking.draw();
        for (int tab = 1; tab <= 5; ++tab) {
            std::string button = "Ranking/Tabs/Btn" + std::to_string(tab);
            ranking.inside(button + "/Label", rectOf(h.find(button)).inset(kButtonRim, kButtonRim), "its button's face");
            // A caption shrinks rather than breaking a word between its letters.
            const Label& caption = *h.find(button + "/Label")->get<Label>();
            std::string words = plainText(caption.text);
            for (auto& line : h.e().renderer->drawnLines(caption)) {
                std::string t = line.text;
                while (!t.empty() && t.back() == ' ') t.pop_back();
                auto cps = text::decodeUtf8(t);
                if (std::any_of(cps.begin(), cps.end(), text::isCjk)) continue;
                size_t at = (" " + words + " ").find(" " + t + " ");
                EXPECT_NE(at, std::string::npos) << "the tab caption \"" << words << "\" drew the line \"" << t
                                                 << "\", a word broken between its letters";
            }
        }
        h.tap(h.find("Ranking/Back"));
        h.run(1.f);

        h.tap(h.find("Title/Buttons/Menu"));
        h.run(1.f);
        Screen menu{h, language, "menu"};
        menu.draw();
        Box face = rectOf(h.find("Menu/Panel")).inset(kPanelFrame, kPanelFrame);
        menu.inside("Menu/Contact", face, "the menu panel");
        // No wrapped paragraph ends on one word alone ("etc." under a full line).
        const Label& contact = *h.find("Menu/Contact")->get<Label>();
        auto drawn = h.e().renderer->drawnLines(contact);
        ASSERT_FALSE(drawn.empty()) << "the contact lines were laid out";
        int start = 0;  // visible index where the paragraph starts (a line break counts as one)
        std::string all = plainText(contact.text);
        for (size_t from = 0; from <= all.size();) {
            size_t nl = std::min(all.find('\n', from), all.size());
            int chars = (int)text::decodeUtf8(all.substr(from, nl - from)).size();
            std::vector<std::string> lines;
            for (auto& line : drawn)
                if (line.firstChar >= start && line.firstChar < start + std::max(chars, 1)) lines.push_back(line.text);
            if (lines.size() > 1) {
                auto last = text::decodeUtf8(lines.back());
                bool cjk = std::any_of(last.begin(), last.end(), text::isCjk);
                bool oneWord = cjk ? last.size() <= 2 : lines.back().find(' ') == std::string::npos;
                EXPECT_FALSE(oneWord) << "the contact line ends on \"" << lines.back() << "\" alone";
            }
            start += chars + 1;
            from = nl + 1;
        }
        h.tap(h.find("Menu/Close"));
        h.run(1.f);

        // The completion picture with the credits (every ending collected).
        GameObject* credits = h.find("Credits");
        GameObject* badge = h.find("Title/Tokuten");
        ASSERT_TRUE(badge->activeInHierarchy()) << "every ending collected shows the credits badge";
        h.tap(badge);
        h.run(1.f);
        if (credits->activeSelf()) {
            Screen cr{h, language, "credits"};
            cr.draw();
            for (const char* p : {"Credits/Mess", "Credits/Creator", "Credits/Return"}) cr.inside(p, kCanvas.inset(10, 0), "the screen");
        } else {
            ADD_FAILURE() << "the credits did not open";
        }
    }
}

TEST(TextFit, TheBestScoreRibbonAndItsCaptionStayOnScreen) {
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        Harness h(saved(language, false), 7, true);
        h.e().setDrawEnabled(false);
        h.load("Game");
        h.frames(1);
        GameManager* gm = GameManager::instance();
        gm->mode = 0;
        gm->score = 2400;
        gm->playTime = 70;
        h.find("Ads")->get<grimpaw::BannerAd>()->removeBanner();
        h.find("Title")->SetActive(false);
        h.find("Results")->SetActive(true);
        h.run(4.f);  // the count-up, then the badge and its ribbon grow in
        ASSERT_NEAR(h.find("Results/Best")->t.scale.x, 1.f, 1e-3f) << "a first best shows the badge";
        Screen results{h, language, "results"};
        results.draw();
        GameObject* ribbon = h.find("Results/Best/Ribbon");
        Box art = rectOf(ribbon);
        EXPECT_TRUE(kCanvas.contains(art)) << "the ribbon " << art << " is cut by the screen's edge";
        results.inside("Results/Best/Ribbon/Caption",
                       rectOf(ribbon, kRibbonFace[0] / kRibbonW, 1 - kRibbonFace[3] / kRibbonH,
                              kRibbonFace[2] / kRibbonW, 1 - kRibbonFace[1] / kRibbonH),
                       "the ribbon's band");
        results.inside("Results/Best/Place", kCanvas, "the screen");
    }
}

// The curse words fly from anywhere between x = -288 and 288; the longest stay on the screen.
TEST(TextFit, CurseWordsStayWithinTheScreensSides) {
    std::vector<std::string> words(grimpaw::CurseWord::words().begin(), grimpaw::CurseWord::words().end());
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return text::decodeUtf8(a).size() > text::decodeUtf8(b).size(); });
    words.resize(4);
    words.push_back("Grimpaw");
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        Harness h(saved(language, false), 7, true);
        h.e().setDrawEnabled(false);
        h.load("Game");
        h.frames(1);
        const GameObject* tmpl = nullptr;
        for (auto& s : h.e().scenes)
            for (auto& t : s->templates)
                if (t->name == "WaraMess") tmpl = t.get();
        ASSERT_TRUE(tmpl);
        GameObject* layer = h.find("Title");  // a full-screen layer, as the stage's word layer is
        Screen stage{h, language, "curse"};
        for (const std::string& w : words)
            for (float x : {-288.f, 288.f}) {
                GameObject* word = h.e().Instantiate(tmpl, layer);
                word->t.pos = {x, 300, 0};
                h.frames(1);  // its own start picks a word; this one replaces it
                word->get<Label>()->SetText(w);
                stage.draw();
                std::string path = word->path();
                stage.inside(path, kCanvas, "the screen");
                h.e().Destroy(word);
                h.frames(1);
            }
    }
}
