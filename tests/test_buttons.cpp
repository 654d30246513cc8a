// Buttons that must act once and in time, pressed as a player would: the title after its start
// button, a double tap on the results' return, and the share card closed before its picture.
#include <functional>

#include "ads/banner_ad.h"
#include "harness.h"
#include "loopback_server.h"
#include "platform/core/audio.h"
#include "platform/storage/config.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "results/upload_and_post.h"
#include "state/game_manager.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;

namespace {

int savedInt(Harness& h, const std::string& key) {
    auto all = h.e().store->committed();
    auto it = all.find(key);
    return it == all.end() ? -1 : std::get<int>(it->second);
}

void tapNow(Harness& h, const std::string& path) {
    GameObject* o = h.find(path);
    ASSERT_NE(o, nullptr) << path;
    h.tap(o);
    h.frames(1);
}

// A seed whose next draws from 0..9 are zero or not, as `zeros` lists them.
uint64_t seedDrawingZeros(std::initializer_list<bool> zeros) {
    for (uint64_t seed = 1;; ++seed) {
        Random probe(seed);
        bool fits = true;
        for (bool z : zeros) fits = fits && (probe.range(0, 10) == 0) == z;
        if (fits) return seed;
    }
}

// A seed whose next start of a run is the fade (`burst` false) or the big-cat burst.
uint64_t seedStarting(bool burst) {
    for (uint64_t seed = 1;; ++seed)
        if ((Random(seed).range(0, 10) == 1) == burst) return seed;
}

}  // namespace

// Between the press of start and the run (0.7 s) the title is still on screen: none of its other
// controls opens anything, changes a setting or sounds, and start itself acts once.
TEST(TitleStart, OncePressedNothingElseOnTheTitleActsAndStartActsOnce) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> press;     // during the 0.7 s
        std::function<void(Harness&)> unchanged;  // after the run has begun
    };
    auto hidden = [](const char* panel) {
        return [panel](Harness& h) { EXPECT_FALSE(h.find(panel)->activeSelf()) << panel; };
    };
    const Case cases[] = {
        {"mode", [](Harness& h) { tapNow(h, "Title/Buttons/Mode"); },
         [](Harness& h) {
             EXPECT_EQ(GameManager::instance()->mode, 0);
             EXPECT_EQ(savedInt(h, "MODE"), 0);
         }},
        {"collection", [](Harness& h) { tapNow(h, "Title/Buttons/Collect"); }, hidden("Gallery")},
        {"ranking", [](Harness& h) { tapNow(h, "Title/Buttons/Ranking"); }, hidden("Ranking")},
        {"menu", [](Harness& h) { tapNow(h, "Title/Buttons/Menu"); }, hidden("Menu")},
        {"credits", [](Harness& h) { tapNow(h, "Title/Tokuten"); }, hidden("Credits")},
        {"language, from the menu",
         [](Harness& h) {
             tapNow(h, "Title/Buttons/Menu");
             tapNow(h, "Menu/Language");
         },
         [](Harness& h) {
             EXPECT_EQ(GameManager::instance()->language, 1);
             EXPECT_EQ(savedInt(h, "SUB"), 1);
         }},
        {"name, from the menu",
         [](Harness& h) {
             tapNow(h, "Title/Buttons/Menu");
             tapNow(h, "Menu/NameField");
             h.e().input->textInput("Tama");
             h.e().input->keyEnter();
             h.frames(1);
         },
         [](Harness& h) {
             EXPECT_EQ(GameManager::instance()->playerName, GameManager::kDefaultName);
             EXPECT_EQ(h.e().store->committed().count("NAME"), 0u);
         }},
        {"hover",
         [](Harness& h) {
             h.e().input->pointerMove(h.find("Title/Buttons/Mode")->worldPos());
             h.run(0.45f);
             EXPECT_FLOAT_EQ(h.find("Title/Buttons/Mode")->t.scale.x, 1.f);
         },
         [](Harness&) {}},
        {"start again",
         [](Harness& h) {
             h.e().random.reseed(seedStarting(true));  // a second start would bring the big cats
             tapNow(h, "Title/Buttons/Start");
         },
         [](Harness& h) { EXPECT_TRUE(h.find("BigCats")->children().empty()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        for (int i = 1; i <= 4; ++i) h.e().store->SetInt("STILL" + std::to_string(i), 1);  // credits on offer
        h.launchGame(1);
        h.e().random.reseed(seedStarting(false));
        tapNow(h, "Title/Buttons/Start");
        h.run(0.2f);
        c.press(h);
        h.run(0.6f);
        ASSERT_TRUE(h.find("Run")->activeSelf());
        EXPECT_FALSE(h.find("Title")->activeSelf());
        EXPECT_EQ(h.e().audio->shots("se_start"), 1) << "the start's sound only";
        EXPECT_EQ(h.e().audio->shots("kie"), 0);
        c.unchanged(h);
    }
}

// Two taps on return within one frame: one return is counted for the video's offer, and a video
// comes only when that one return draws it.
TEST(ResultsReturn, ADoubleTapReturnsOnce) {
    const struct {
        int adsBefore;
        bool secondDrawZero;  // the draw a second return would make (the first one's is not zero)
        bool video;
    } cases[] = {{0, false, false}, {4, true, false}, {10, false, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ads " << c.adsBefore << ", second draw zero " << c.secondDrawZero);
        Harness h(savedDir({{"SUB", 1}, {"STARTSUB", 1}, {"STORY", 1}, {"ADS", c.adsBefore}}));
        h.load("Game");
        h.frames(1);
        GameManager* gm = GameManager::instance();
        gm->score = 800;
        h.tap(h.find("Title/Buttons/Start"));
        h.run(4.f);
        gm->handOverToResults();  // the run ends
        h.run(1.2f);
        ASSERT_TRUE(h.find("Results")->activeSelf());

        h.e().random.reseed(seedDrawingZeros({false, c.secondDrawZero}));
        GameObject* ret = h.find("Results/Buttons/Return");
        h.tap(ret);
        h.tap(ret);
        h.frames(2);
        const int counted = c.video ? 0 : c.adsBefore + 1;
        EXPECT_EQ(savedInt(h, "ADS"), counted);
        // The video plays on over the results, or the title is back.
        EXPECT_EQ(h.find("Results")->activeSelf(), c.video);
        EXPECT_EQ(h.find("Title")->activeSelf(), !c.video);
        if (c.video) {
            EXPECT_TRUE(h.find("Ads/Video")->activeSelf());
            h.run(6.f);  // the video ends in the title
            EXPECT_TRUE(h.find("Title")->activeSelf());
        }
        EXPECT_EQ(GameManager::instance()->returnsSinceAd, counted);
        EXPECT_FALSE(h.find("Ads/Video")->activeSelf());
    }
}

namespace {

// Stands in front of the real renderer and notes, for each picture taken for an upload, what the
// frame it captures shows: the share card, the results, or both.
class CaptureWitness final : public Renderer {
public:
    struct Shot {
        bool card = false, results = false;
    };
    explicit CaptureWitness(std::unique_ptr<Renderer> inner) : inner_(std::move(inner)) { viewport = inner_->viewport; }
    std::vector<Shot> shots;

    void drawFrame(Engine& e) override {
        inner_->drawFrame(e);
        drawn_ = {e.find("Share")->activeInHierarchy(), e.find("Results")->activeInHierarchy()};
    }
    std::vector<uint8_t> captureJPEG(int quality) override {
        shots.push_back(drawn_);
        return inner_->captureJPEG(quality);
    }
    void invalidate() override { inner_->invalidate(); }
    Image8 capture() override { return inner_->capture(); }
    bool savePNG(const std::string& path) override { return inner_->savePNG(path); }
    void preloadSprite(const std::string& name, float w, float h) override { inner_->preloadSprite(name, w, h); }
    void preloadFont(const std::string& name) override { inner_->preloadFont(name); }
    bool fontCovers(const std::string& f, const std::string& s, std::string* missing) override {
        return inner_->fontCovers(f, s, missing);
    }
    int spriteAlpha(const std::string& name, float u, float v) override { return inner_->spriteAlpha(name, u, v); }
    bool spriteSize(const std::string& name, float* w, float* h) override { return inner_->spriteSize(name, w, h); }

private:
    std::unique_ptr<Renderer> inner_;
    Shot drawn_;
};

}  // namespace

// However early the player closes the share card, the picture uploaded is the card; a close that
// comes before the picture is taken closes the card right after it. A share begun after an early
// close keeps its card until its own picture is taken, and for its full time.
TEST(ShareCard, ThePictureUploadedIsAlwaysTheCard) {
    struct Event {
        float at;  // seconds after the first press of share
        const char* tap;
    };
    const struct {
        const char* name;
        std::vector<Event> events;
        float closesFrom, closesBy;  // when the (last) card goes
    } cases[] = {
        {"left alone", {}, 1.49f, 1.52f},
        {"closed at once", {{0.1f, "Share/Close"}}, 0.49f, 0.54f},
        {"closed just before the picture", {{0.45f, "Share/Close"}}, 0.49f, 0.54f},
        {"closed in the frame of the picture", {{0.5f, "Share/Close"}}, 0.49f, 0.54f},
        {"closed after the picture", {{0.8f, "Share/Close"}}, 0.79f, 0.82f},
        {"closed, then shared again", {{0.6f, "Share/Close"}, {1.2f, "Results/Buttons/Share"}}, 2.69f, 2.72f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(savedDir({{"SUB", 1}, {"STARTSUB", 1}, {"STORY", 1}}), 7, true);
        auto owned = std::make_unique<CaptureWitness>(std::move(h.e().renderer));
        CaptureWitness* witness = owned.get();
        h.e().renderer = std::move(owned);
        RefusingPort down;  // the upload fails at once; the card's timing is what is looked at
        h.load("Game");
        h.frames(1);
        grimpaw::gameConfig(h.e()).imageHostUrl = "http://127.0.0.1:" + std::to_string(down.port);
        grimpaw::TweetManager::instance()->clientID = "abc123";
        GameManager::instance()->score = 4321;
        h.find("Ads")->get<grimpaw::BannerAd>()->removeBanner();  // the banner would sit over the results' buttons
        h.find("Title")->SetActive(false);
        h.find("Results")->SetActive(true);
        h.frames(1);

        h.tap(h.find("Results/Buttons/Share"));
        float shownLast = 0;
        size_t next = 0;
        for (int f = 0; f < 60 * 3; ++f) {
            while (next < c.events.size() && f == (int)std::lround(c.events[next].at * 60)) h.tap(h.find(c.events[next++].tap));
            h.frames(1);
            if (h.find("Share")->activeSelf()) shownLast = (f + 1) / 60.f;
        }
        const size_t shares = c.events.size() > 1 ? 2 : 1;
        ASSERT_EQ(witness->shots.size(), shares);
        for (auto& s : witness->shots) {
            EXPECT_TRUE(s.card);
            EXPECT_FALSE(s.results);
        }
        EXPECT_GE(shownLast, c.closesFrom);
        EXPECT_LE(shownLast, c.closesBy);
        EXPECT_TRUE(h.find("Results")->activeSelf());
    }
}
