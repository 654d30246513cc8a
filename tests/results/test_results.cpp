// The results screen and the ads around it, on the real main scene: the count-ups, the best three
// with their badge, the rank and its ending still, the labels of the five languages, the return
// to the title (straight, or through the rewarded video with each of its results; a double tap
// returns once) and the banner; the share card, and the picture it uploads, however early it is
// closed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "harness.h"
#include "loopback_server.h"
#include "platform/core/ui.h"
#include "platform/render/render.h"
#include "platform/storage/config.h"
#include "platform/storage/store.h"
#include "results_after.h"
#include "ranking/score_board.h"
#include "results/results_screen.h"
#include "results/share_card.h"
#include "results/upload_and_post.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/game_config.h"
#include "state/canvas.h"

using namespace gp;
using namespace gp::test;
using grimpaw::ResultsScreen;
using grimpaw::GameManager;

namespace {

ResultsScreen& screen(Harness& h) { return *h.find("Results")->get<ResultsScreen>(); }
std::string text(Harness& h, const std::string& path) { return h.find(path)->get<Label>()->text; }
int savedInt(Harness& h, const std::string& key) {
    auto all = h.e().store->committed();
    auto it = all.find(key);
    return it == all.end() ? -1 : std::get<int>(it->second);
}
// Reseeds the game's generator so that its next draw from 0..9 is zero or not, as asked.
void nextDrawOfTen(Harness& h, bool zero) {
    for (uint64_t seed = 1;; ++seed) {
        Random probe(seed);
        if ((probe.range(0, 10) == 0) == zero) {
            h.e().random.reseed(seed);
            return;
        }
    }
}

// The scene has been loaded again: a new manager and the results panel hidden as the data has it.
bool reloaded(Harness& h, GameManager* before) {
    return GameManager::instance() != before && !h.find("Results")->activeSelf();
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

}  // namespace

TEST(Results, CountsUpRanksAndUnlocksTheStillAtTheBoundaries) {
    const struct {
        int score;
        int ending;
        const char* title;
    } cases[] = {{0, 0, "Rank C\nMajor failure"}, {4999, 0, "Rank C\nMajor failure"}, {5000, 1, "Rank B\nFailure"},
                 {9999, 1, "Rank B\nFailure"},    {10000, 2, "Rank A\nSuccess!"},      {19999, 2, "Rank A\nSuccess!"},
                 {20000, 3, "Rank S\nSuccess!"},  {123456, 3, "Rank S\nSuccess!"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.score);
        auto h = resultsAfter({.score = c.score, .playTime = 63.46f});
        GameManager* gm = GameManager::instance();

        // Halfway through the count-up the numbers are on their way; the bubble waits.
        h->run(0.45f);
        if (c.score > 0) {
            EXPECT_GT(screen(*h).shownScore, 0);
            EXPECT_LT(screen(*h).shownScore, c.score);
        }
        EXPECT_GT(screen(*h).shownPlayTime, 0.f);
        EXPECT_FALSE(h->find("Results/Bubble")->activeSelf());

        h->run(0.7f);
        EXPECT_EQ(text(*h, "Results/Score"), grimpaw::withSeparators(c.score));
        EXPECT_EQ(text(*h, "Results/PlayTime"), "63.5sec");
        EXPECT_TRUE(h->find("Results/Bubble")->activeSelf());
        EXPECT_EQ(text(*h, "Results/Bubble/RankTitle"), c.title);
        EXPECT_EQ(text(*h, "Results/ModeText"), "mode1:Easy");
        EXPECT_FLOAT_EQ(h->find("Results/ModeBar")->t.scale.x, 1.f);
        EXPECT_GT(h->find("Results/ScoreBar")->t.scale.x, 0.5f);

        // Only the rank's ending is unlocked, kept in the manager and in the save.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(gm->endings[(size_t)i], i == c.ending ? 1 : 0) << i;
            EXPECT_EQ(savedInt(*h, "STILL" + std::to_string(i + 1)), i == c.ending ? 1 : -1) << i;
        }
        EXPECT_EQ(h->find("Results/Frame/Still")->get<Image>()->sprite.name, "still_" + std::to_string(c.ending));
    }
}

TEST(Results, FilesTheBestThreeWithBadgeTintAndOnlineRecord) {
    // Mode 2's table holds 9000, 6000 and 3000 before the run.
    const Saved table{{"HIS31", 9000}, {"HIS32", 6000}, {"HIS33", 3000}};
    const struct {
        int score;
        int place;
        const char* label;
        Color tint;
        std::array<int, 3> after;
    } cases[] = {
        {9000, 1, "No.1", Color::rgba8(138, 10, 15), {9000, 9000, 6000}},  // a tie takes first place
        {12000, 1, "No.1", Color::rgba8(138, 10, 15), {12000, 9000, 6000}},
        {6500, 2, "No.2", Color::rgba8(0, 85, 15), {9000, 6500, 6000}},
        {3000, 3, "No.3", Color::rgba8(0xb4, 0x7a, 0x3c), {9000, 6000, 3000}},  // the scene's tint stays
        {2999, 0, "", Color::rgba8(0xb4, 0x7a, 0x3c), {9000, 6000, 3000}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.score);
        size_t sentBefore = grimpaw::registeredHighScores().size();
        auto h = resultsAfter({.score = c.score, .mode = 2}, table);
        GameManager* gm = GameManager::instance();
        gm->playerName = "Kuro";
        EXPECT_EQ(screen(*h).place, c.place);
        EXPECT_EQ(text(*h, "Results/Best/Place"), c.label);
        EXPECT_EQ(h->find("Results/Best")->get<Image>()->color, c.tint);

        // The badge pops in after a second, only when the score placed.
        h->run(1.6f);
        EXPECT_FLOAT_EQ(h->find("Results/Best")->t.scale.x, c.place ? 1.f : 0.f);

        // The table is saved whether or not it changed; untouched modes stay as they were.
        EXPECT_EQ(savedInt(*h, "HIS31"), c.after[0]);
        EXPECT_EQ(savedInt(*h, "HIS32"), c.after[1]);
        EXPECT_EQ(savedInt(*h, "HIS33"), c.after[2]);
        EXPECT_EQ(savedInt(*h, "HIS11"), 0);

        // Only a new best goes to the online score board, in the mode's class.
        auto& sent = grimpaw::registeredHighScores();
        ASSERT_EQ(sent.size(), sentBefore + (c.place == 1 ? 1 : 0));
        if (c.place == 1) {
            EXPECT_EQ(sent.back().className, "HighScore3");
            EXPECT_EQ(sent.back().score, c.score);
        }
    }
}

TEST(Results, LabelsAndFontsFollowTheLanguage) {
    const struct {
        int language;
        const char* font;
        const char* back;
        const char* best;
        const char* place;
    } cases[] = {{0, "jp_font", "もどる", "自己ベスト更新", "1位"},
                 {1, "jp_font", "Return", "Best score", "No.1"},
                 {2, "ch_font", "返回", "個人高分更新", "第一名"},
                 {3, "ch_font2", "返回", "个人高分更新", "第一名"},
                 {4, "ko_font", "돌아가기", "자기 베스트 업데이트", "1위"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.language);
        auto h = resultsAfter({.score = 15000, .mode = 3, .language = c.language});
        h->run(1.1f);
        EXPECT_EQ(text(*h, "Results/Buttons/Return/Label"), c.back);
        EXPECT_EQ(text(*h, "Results/Best/Ribbon/Caption"), c.best);
        EXPECT_EQ(text(*h, "Results/Best/Place"), c.place);
        for (const char* path :
             {"Results/Best/Ribbon/Caption", "Results/Best/Place", "Results/Bubble/RankTitle", "Results/Bubble/Comment",
              "Results/Buttons/Return/Label", "Results/Buttons/Ranking/Label", "Results/Buttons/Share/Label",
              "Results/ShareHint", "Results/ModeText"})
            EXPECT_EQ(h->find(path)->get<Label>()->font.name, c.font) << path;
        // The curse mode's comment and play-time caption are white.
        EXPECT_EQ(h->find("Results/Bubble/Comment")->get<Label>()->color, Color::rgba8(255, 255, 255));
        EXPECT_EQ(h->find("Results/TimeCaption")->get<Label>()->color, Color::rgba8(255, 255, 255));
    }
}

TEST(Results, ReturnReloadsTheSceneWithTheRunResetAndTheSaveKept) {
    auto h = resultsAfter({.score = 21000, .playTime = 80.f, .mode = 1});
    nextDrawOfTen(*h, false);  // no video this time
    GameManager* before = GameManager::instance();
    before->strawDollCleared = true;
    h->run(0.2f);  // mid count-up: the return works at once
    h->tap(h->find("Results/Buttons/Return"));
    h->frames(2);

    ASSERT_TRUE(reloaded(*h, before));
    GameManager* gm = GameManager::instance();
    EXPECT_EQ(gm->score, 0);
    EXPECT_EQ(gm->playTime, 0.f);
    EXPECT_FALSE(gm->strawDollCleared);
    EXPECT_EQ(gm->bestScores[3], 21000);
    EXPECT_EQ(gm->endings[3], 1);
    EXPECT_EQ(gm->returnsSinceAd, 1);
    EXPECT_EQ(gm->mode, 0);  // the mode as saved by the title, not as the test set it
    EXPECT_FALSE(h->find("Ads/Video")->activeSelf());
    // The title is back with a new banner at the bottom.
    EXPECT_TRUE(h->find("Title")->activeSelf());
    auto* banner = h->find("Ads")->get<grimpaw::BannerAd>()->bannerView.get();
    ASSERT_TRUE(banner && banner->isVisible());
    EXPECT_FLOAT_EQ(banner->view()->t.pos.y, -grimpaw::kCanvasH / 2 + banner->view()->t.size.y / 2);
}

TEST(Results, ReturnOffersTheVideoOneTimeInTenAndAtTheEleventhReturnForCertain) {
    const struct {
        int adsBefore;
        bool drawZero;
        bool video;
    } cases[] = {{0, false, false}, {0, true, true}, {9, false, false}, {9, true, true}, {10, false, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adsBefore << " " << c.drawZero);
        auto h = resultsAfter({.score = 800}, {{"ADS", c.adsBefore}});
        GameManager* before = GameManager::instance();
        // A video that fails at once keeps this test to the offer itself.
        grimpaw::ads::videos::setTestResult(grimpaw::ads::ShowResult::Failed);
        nextDrawOfTen(*h, c.drawZero);
        h->find("Results")->get<ResultsScreen>()->pressButton(0);
        // The counter is saved at every change: one more return, or a fresh start after a video.
        EXPECT_EQ(savedInt(*h, "ADS"), c.video ? 0 : c.adsBefore + 1);
        EXPECT_EQ(h->find("Ads/Video")->activeSelf(), c.video);
        h->frames(1);
        EXPECT_TRUE(reloaded(*h, before));  // straight away, or through the (failed) video
        grimpaw::ads::videos::setTestResult({});
    }
}

TEST(Results, TheBannerLeavesWithTheRunStartAndComesBackWithTheTitle) {
    Harness h(saveDir({}, 1), 7);
    h.load("Game");
    h.frames(1);
    auto banner = [&] { return h.find("Ads")->get<grimpaw::BannerAd>()->bannerView.get(); };
    ASSERT_TRUE(banner()->isVisible());
    GameManager* before = GameManager::instance();

    h.tap(h.find("Title/Buttons/Start"));
    h.run(4.f);
    EXPECT_TRUE(banner()->isDestroyed());
    EXPECT_EQ(h.e().find("AdBanner"), nullptr);

    // The run ends: the hand-over shows the results, whose buttons are free of any banner.
    before->score = 5000;
    before->handOverToResults();
    h.run(1.2f);
    ASSERT_TRUE(h.find("Results")->activeSelf());
    EXPECT_EQ(screen(h).still, 1);
    h.tap(h.find("Results/Buttons/Return"));
    h.frames(2);
    ASSERT_TRUE(reloaded(h, before));
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(GameManager::instance()->endings[1], 1);
}

TEST(Results, RewardedVideoEndsInTheTitleWhateverItsResult) {
    const struct {
        const char* name;
        std::optional<grimpaw::ads::ShowResult> forced;
        bool skip;
        const char* log;
    } cases[] = {{"finished", {}, false, "The ad was successfully shown."},
                 {"skipped", {}, true, "The ad was skipped before reaching the end."},
                 {"failed", grimpaw::ads::ShowResult::Failed, false, "The ad failed to be shown."}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At 10 returns since the last video, the next return shows one for certain.
        auto h = resultsAfter({.score = 800}, {{"ADS", 10}});
        GameManager* before = GameManager::instance();
        grimpaw::ads::videos::setTestResult(c.forced);
        h->tap(h->find("Results/Buttons/Return"));
        h->frames(1);
        if (!c.forced) {
            EXPECT_TRUE(h->find("Ads/Video")->activeSelf());
            EXPECT_EQ(before->returnsSinceAd, 0);
            EXPECT_EQ(savedInt(*h, "ADS"), 0);
            ASSERT_TRUE(grimpaw::ads::videos::isShowing());
            h->run(1.5f);
            EXPECT_FALSE(reloaded(*h, before));  // the video plays on
            if (c.skip) h->tap(h->e().find("AdVideo/Skip"));
            else h->run(4.f);
            h->frames(2);
        }
        EXPECT_TRUE(h->logged(c.log));
        ASSERT_TRUE(reloaded(*h, before));
        EXPECT_EQ(GameManager::instance()->returnsSinceAd, 0);
        EXPECT_FALSE(grimpaw::ads::videos::isShowing());
    }
}

TEST(Results, WithoutAReadyVideoTheAdPanelLeadsBackByItsButton) {
    // No game identifier in this build's configuration: the video SDK has nothing to show.
    auto h = resultsAfter({.score = 800}, {{"ADS", 10}});
    grimpaw::gameConfig(h->e()).adVideoGameId.clear();
    GameManager* before = GameManager::instance();
    h->tap(h->find("Results/Buttons/Return"));
    h->run(8.f);
    EXPECT_TRUE(h->find("Ads/Video")->activeSelf());
    EXPECT_FALSE(grimpaw::ads::videos::isShowing());
    h->tap(h->find("Ads/Video/Close"));
    h->frames(2);
    EXPECT_TRUE(reloaded(*h, before));
}

TEST(Results, RankingAndShareButtonsOpenTheirPanels) {
    auto h = resultsAfter({.score = 12345, .playTime = 60.f, .language = 1});
    h->tap(h->find("Results/Buttons/Ranking"));
    h->frames(1);
    EXPECT_TRUE(h->find("Ranking")->activeSelf());
    EXPECT_EQ(text(*h, "Ranking/Heading"), "Score ranking");
    EXPECT_EQ(text(*h, "Ranking/Tabs/Btn5/Label"), "Self record");
    h->tap(h->find("Ranking/Back"));
    h->frames(1);
    EXPECT_FALSE(h->find("Ranking")->activeSelf());

    h->tap(h->find("Results/Buttons/Share"));
    h->frames(1);
    EXPECT_TRUE(h->find("Share")->activeSelf());
    EXPECT_FALSE(h->find("Results")->activeSelf());
    EXPECT_EQ(text(*h, "Share/Card/Score"),
              "<color=#FEFFD7>Score…12,345</color>\n<size=40>Play time…60.0sec</size>");
    h->run(1.6f);
    EXPECT_TRUE(h->find("Results")->activeSelf());
    EXPECT_FALSE(h->find("Share")->activeSelf());
}

TEST(ShareCard, AFortuneOfTheLanguageAndTwentyGrimpawsThatSettleOnTheCard) {
    auto h = resultsAfter({.score = 12345, .playTime = 60.f, .language = 3});
    auto cats = [&] { return h->find("Share/Card/Cats")->children().size() - 1; };  // less the walls
    h->tap(h->find("Results/Buttons/Share"));
    h->frames(1);
    std::string fortune = text(*h, "Share/Card/Omikuzi");
    ASSERT_EQ(fortune.rfind("【算命】\n", 0), 0u) << fortune;
    const auto& list = grimpaw::ShareCard::fortunes(3);
    EXPECT_NE(std::find(list.begin(), list.end(), fortune.substr(std::string("【算命】\n").size())), list.end());
    EXPECT_EQ(h->find("Share/Card/Omikuzi")->get<Label>()->font.name, "ch_font2");
    EXPECT_EQ(h->find("Share/Card/Mode")->get<Label>()->font.name, "ch_font2");
    EXPECT_EQ(cats(), 20u);
    h->run(1.6f);
    // They fell and came to rest on the card's floor, between its walls.
    for (auto& c : h->find("Share/Card/Cats")->children()) {
        if (c->name == "Walls") continue;
        EXPECT_GE(c->t.pos.y, 0.f);
        EXPECT_LT(c->t.pos.y, 300.f);
        EXPECT_LE(std::fabs(c->t.pos.x), 300.f);
        EXPECT_EQ(c->tag().rfind("Obake_", 0), 0u);
    }
    // A second share in the same results: the same fortune, twenty more Grimpaws.
    h->tap(h->find("Results/Buttons/Share"));
    h->frames(1);
    EXPECT_EQ(text(*h, "Share/Card/Omikuzi"), fortune);
    EXPECT_EQ(cats(), 40u);
}

TEST(ShareCard, EveryFortuneComesUpAndIsCoveredByItsFont) {
    const size_t sizes[5] = {22, 6, 6, 6, 6};
    for (int language = 0; language < 5; ++language) {
        auto h = resultsAfter({.score = 100, .language = language}, {}, 7, true);
        h->find("Share")->SetActive(true);
        h->frames(1);
        auto* card = h->find("Share")->get<grimpaw::ShareCard>();
        std::set<std::string> seen;
        for (int i = 0; i < 600; ++i) {
            card->drawFortune();
            seen.insert(text(*h, "Share/Card/Omikuzi"));
        }
        EXPECT_EQ(seen.size(), sizes[language]) << language;
        const std::string& font = h->find("Share/Card/Omikuzi")->get<Label>()->font.name;
        for (const auto& f : grimpaw::ShareCard::fortunes(language)) {
            std::string missing;
            EXPECT_TRUE(h->e().renderer->fontCovers(font, f, &missing)) << f << " lacks " << missing;
        }
    }
    EXPECT_EQ(grimpaw::ShareCard::fortunes(0).back(), "吉：可もなく、不可もない！");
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
