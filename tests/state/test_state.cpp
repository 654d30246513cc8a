// Game state: first launch, language detection, the best-score table, saves, the singleton
// checks and the shared texts, on the real main scene.
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/audio.h"
#include "platform/core/device.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;
using grimpaw::SharedTexts;

namespace {

// Boots the main scene with the system locale `locale`.
std::unique_ptr<Harness> launch(const std::string& locale, std::string dir = {}) {
    // The locale override goes in before the scene loads, so that the language detection at
    // start-up already sees it. The returned harness owns the running scene, so a test has to hold
    // it for as long as it uses GameManager::instance() or a label.
    auto h = std::make_unique<Harness>(dir);
    h->e().device->languageOverride = locale;
    h->load("Game");
    h->frames(1);
    return h;
}

// A missing object records a failure that names the path, but the test goes on and null comes
// back. Callers use the result directly, so the path they pass has to exist and carry a Label.
Label* label(Harness& h, const std::string& path) {
    GameObject* o = h.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->get<Label>() : nullptr;
}

}  // namespace

TEST(GameState, FirstLaunchStartsFromDefaultsAndDetectsTheLanguageOnce) {
    auto h = launch("fr_FR.UTF-8");
    GameManager* gm = GameManager::instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->story, 0);
    EXPECT_EQ(gm->endings, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(gm->mode, 0);
    EXPECT_EQ(gm->bestScores, (std::array<int, 12>{}));
    EXPECT_EQ(gm->playerName, "No Name");
    EXPECT_EQ(gm->score, 0);
    EXPECT_EQ(gm->playTime, 0.f);
    EXPECT_FALSE(gm->strawDollCleared);
    // A French system starts in Japanese, and the detection is recorded.
    EXPECT_EQ(gm->language, 0);
    // Reads the committed store instead of the manager, which proves that the detection reached
    // the save and is not just held in memory. STARTSUB at 1 is the mark that keeps a later launch
    // from detecting again.
    auto saved = h->e().store->committed();
    EXPECT_EQ(std::get<int>(saved.at("STARTSUB")), 1);
    EXPECT_EQ(std::get<int>(saved.at("SUB")), 0);
    EXPECT_TRUE(h->logged("system language: French"));
    // With all four ending flags at 0 this object stays hidden; StartUpAppliesSavedEndingsAndMode
    // checks the opposite case, with all four set.
    EXPECT_FALSE(h->find("Title/Tokuten")->activeSelf());
}

TEST(GameState, LanguageDetectionMapsTheSystemLanguage) {
    // For Chinese the region decides: TW and HK give 2, CN gives 3. The zh_HK entry also covers a
    // locale without an encoding suffix, and de_DE a language the game does not have, which falls
    // back to 0.
    const std::pair<const char*, int> cases[] = {
        {"ja_JP.UTF-8", 0}, {"en_GB.UTF-8", 1}, {"zh_TW.UTF-8", 2}, {"zh_HK", 2},
        {"zh_CN.UTF-8", 3}, {"ko_KR.UTF-8", 4}, {"de_DE.UTF-8", 0}};
    for (auto [locale, languageIndex] : cases) {
        // Each locale gets a harness of its own with no shared directory. A save carried over from
        // the round before would already hold STARTSUB, and the detection under test would not
        // run.
        auto h = launch(locale);
        EXPECT_EQ(GameManager::instance()->language, languageIndex) << locale;
    }
}

TEST(GameState, DetectionRunsOnlyOnTheFirstLaunch) {
    std::string dir = tempDir("relaunch");
    // The reset destroys the first harness before the second launch starts on the same directory,
    // so the two never run at once and the second reads what the first saved.
    launch("ko_KR.UTF-8", dir).reset();
    auto h = launch("en_US.UTF-8", dir);  // the system language changed; the game stays Korean
    EXPECT_EQ(GameManager::instance()->language, 4);
    EXPECT_EQ(label(*h, "Title/Buttons/Start/Label")->text, "게임 시작");
    EXPECT_EQ(label(*h, "Title/Buttons/Start/Label")->font.name, "ko_font");
    // The log belongs to the second harness alone, so the missing line shows that detection was
    // skipped, not that it ran and happened to give Korean again.
    EXPECT_FALSE(h->logged("system language"));
}

TEST(GameState, StartUpAppliesSavedEndingsAndMode) {
    std::string dir = tempDir("saved");
    {
        // The save is prepared through a Store of its own, in a block that ends before the launch,
        // so the file is written and the Store gone when the game reads it.
        Log quiet;
        quiet.quiet = true;
        Store s(dir + "/save.db", quiet);
        for (const char* k : {"STILL1", "STILL2", "STILL3", "STILL4", "STARTSUB"}) s.SetInt(k, 1);
        // Modes count from 0 in the save but from 1 on screen: the stored 3 appears as モード4 on the
        // title's button.
        s.SetInt("MODE", 3);
        // The emoji takes four bytes in UTF-8, so the name checks that text beyond the three-byte
        // range survives the save and the load.
        s.SetString("NAME", "ねこ😺");
        // Each mode has three places in the flat score table, so mode 3 starts at index 3 * 3 = 9,
        // which is where this value has to arrive.
        s.SetInt("HIS41", 777);
        ASSERT_TRUE(s.Flush());
    }
    auto h = launch("ja_JP", dir);
    GameManager* gm = GameManager::instance();
    EXPECT_TRUE(h->find("Title/Tokuten")->activeSelf());
    Color c = h->find("Title/Buttons/Mode")->get<Image>()->color;
    // Compared as 8-bit channels, so that float rounding in the stored colour cannot fail the
    // test.
    EXPECT_EQ((std::array<int, 4>{c.r8(), c.g8(), c.b8(), c.a8()}), (std::array<int, 4>{130, 30, 100, 255}));
    EXPECT_EQ(gm->playerName, "ねこ😺");
    EXPECT_EQ(gm->bestScores[9], 777);
    EXPECT_EQ(label(*h, "Title/Buttons/Mode/Label")->text, "モード4:怨毒");
}

TEST(GameState, AModeOrLanguageNoScreenOffersFallsBackWithAMessage) {
    // One pair lies above the valid range and one below it, so both bounds of each check are
    // exercised.
    const std::pair<int, int> cases[] = {{7, 99}, {-1, -2}};  // MODE, SUB as a damaged save holds them
    for (auto [mode, languageIndex] : cases) {
        std::string dir = tempDir("odd");
        {
            Log quiet;
            quiet.quiet = true;
            Store s(dir + "/save.db", quiet);
            // With STARTSUB set, a valid SUB would be kept and no detection would run. The Korean
            // result below can therefore only come from the fallback that rejects the damaged SUB.
            s.SetInt("STARTSUB", 1);
            s.SetInt("MODE", mode);
            s.SetInt("SUB", languageIndex);
            ASSERT_TRUE(s.Flush());
        }
        auto h = launch("ko_KR.UTF-8", dir);
        GameManager* gm = GameManager::instance();
        EXPECT_EQ(gm->mode, 0) << mode;
        EXPECT_EQ(gm->language, 4) << "detected again: " << languageIndex;
        EXPECT_TRUE(h->logged("save: MODE " + std::to_string(mode) + " is not a mode"));
        EXPECT_TRUE(h->logged("save: SUB " + std::to_string(languageIndex) + " is not a language"));
        EXPECT_EQ(label(*h, "Title/Buttons/Start/Label")->text, "게임 시작");
    }
}

TEST(GameState, BestScoreInsertionKeepsTheTableSorted) {
    struct Case {
        std::vector<int> scores;
        std::array<int, 3> table;
        // The place the last insertion returned, counted from 1; 0 means the score did not enter
        // the table.
        int lastPlace;
    };
    // The second case step by step: 500 gives {500, 0, 0}, the first 300 takes place 2, the next
    // 300 goes in above it, again at place 2, and so does the last, pushing the oldest 300 off the
    // end.
    const Case cases[] = {
        {{0}, {0, 0, 0}, 1},                      // the first run of a mode is its best
        {{500, 300, 300, 300}, {500, 300, 300}, 2},  // an equal score goes above the stored one
        {{500, 400, 300, 100}, {500, 400, 300}, 0},  // below the third: unchanged
        {{100, 200, 300}, {300, 200, 100}, 1},
    };
    for (const auto& c : cases) {
        auto h = launch("ja_JP");
        GameManager* gm = GameManager::instance();
        // Mode 2 owns indexes 6 to 8 of the table, the three read back below.
        gm->mode = 2;
        // No insertion returns -1 in these cases, so the value would show up if the loop had not
        // run.
        int place = -1;
        for (int s : c.scores) place = gm->insertBestScore(s);
        EXPECT_EQ(place, c.lastPlace);
        EXPECT_EQ((std::array<int, 3>{gm->bestScores[6], gm->bestScores[7], gm->bestScores[8]}), c.table);
        gm->saveBestScores();
        // All twelve keys are compared, not just the three of this mode, so a save that skipped a
        // slot or paired a key with the wrong index would fail.
        auto saved = h->e().store->committed();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(std::get<int>(saved.at(GameManager::kBestScoreKeys[i])), gm->bestScores[i]);
        EXPECT_EQ(gm->bestScores[0], 0);  // other modes untouched
    }
}

TEST(GameState, SavesFlushAtOnceAndAnUnknownEndingOnlyFlushes) {
    std::string dir = tempDir("saves");
    {
        auto h = launch("ja_JP", dir);
        GameManager* gm = GameManager::instance();
        gm->endings[1] = 0;
        gm->saveEnding(1);
        // Snapshot taken after the valid save. Ending indexes run from 0 to 3, so saving ending 4
        // must leave both the committed values and the flags in memory exactly as they are here.
        auto before = h->e().store->committed();
        gm->saveEnding(4);
        EXPECT_EQ(h->e().store->committed(), before);
        EXPECT_EQ(gm->endings, (std::array<int, 4>{0, 1, 0, 0}));
        gm->playerName = "";
        gm->saveName();
        gm->mode = 2;
        gm->saveMode();
        gm->story = 1;
        gm->saveStory();
        gm->returnsSinceAd = 3;
        gm->saveReturnsSinceAd();
    }
    // A second launch on the same directory reads the values back from the save, since the first
    // manager went with its harness at the end of the block.
    auto h = launch("ja_JP", dir);
    GameManager* gm = GameManager::instance();
    EXPECT_EQ(gm->endings[1], 1);
    EXPECT_EQ(gm->playerName, "");  // an empty name is kept as it is
    EXPECT_EQ(gm->mode, 2);
    EXPECT_EQ(gm->story, 1);
    EXPECT_EQ(gm->returnsSinceAd, 3);
}

TEST(GameState, HandOverShowsTheResultsAndHidesTheRun) {
    auto h = launch("ja_JP");
    GameManager* gm = GameManager::instance();
    // Switches the panels by hand to the state of a run in progress, so the hand-over can be
    // checked without playing one.
    h->find("Title")->SetActive(false);
    h->find("Run")->SetActive(true);
    h->frames(1);
    gm->handOverToResults();
    h->frames(2);
    EXPECT_TRUE(h->find("Results")->activeSelf());
    EXPECT_FALSE(h->find("Run")->activeSelf());
    EXPECT_EQ(h->e().audio->shots("Hit"), 1);
}

// A singleton of the test's own, to check the creation rules in isolation.
class Solo : public grimpaw::SingletonBehaviour<Solo> {
public:
    // The same name serves as the component type in the scene text below and as the subject of the
    // singleton's log messages.
    static constexpr const char* kTypeName = "Solo";
    const char* typeName() const override { return kTypeName; }
    std::unique_ptr<Component> clone() const override { return std::make_unique<Solo>(*this); }
};

TEST(Singleton, ASurplusComponentIsDestroyedAndTheKeptOneNamed) {
    Harness h;
    // The class has to be registered before the scene text is loaded, because that text refers to
    // it by name.
    registerComponentClass<Solo>();
    h.loadText(R"({"name":"T","roots":[
        {"name":"First","components":[{"type":"Solo"},{"type":"Label","font":"jp_font"}]},
        {"name":"Second","components":[{"type":"Solo"},{"type":"Label","font":"jp_font"}]}]})");
    h.frames(1);
    EXPECT_EQ(Solo::instance()->gameObject->name, "First");
    EXPECT_EQ(h.find("Second")->get<Solo>(), nullptr);
    EXPECT_NE(h.find("Second")->get<Label>(), nullptr);  // only the component goes
    // The message says that the component was destroyed because Solo is already attached to
    // another object, and then names that object, First.
    EXPECT_TRUE(h.logged("Solo は既に他のSceneObjectにアタッチされているため、コンポーネントを破棄しました. "
                         "アタッチされているSceneObjectは First です."));
}

TEST(Singleton, NoInstanceLogsOncePerAccessAndAReloadFindsTheNewOne) {
    Harness h;
    registerComponentClass<Solo>();
    h.loadText(R"({"name":"T","roots":[{"name":"Empty"}]})");
    EXPECT_EQ(Solo::instance(), nullptr);
    EXPECT_EQ(Solo::instance(), nullptr);
    int errors = 0;
    // The comparison yields 0 or 1, so the sum counts the matching lines. Two accesses must give
    // two lines: the message is not held back after the first.
    for (auto& l : h.e().log.lines) errors += l.find("Solo をアタッチしているSceneObjectはありません") != std::string::npos;
    EXPECT_EQ(errors, 2);

    // Drops the errors provoked above, so that the last check sees only what the reloads log.
    h.e().log.lines.clear();
    h.load("Game");
    // The second load replaces the scene that held the first manager, so instance() has to find
    // the new object and not keep pointing at the old one.
    h.load("Game");
    h.frames(1);
    EXPECT_NE(GameManager::instance(), nullptr);
    EXPECT_NE(GameManager::instance()->gameObject, nullptr);
    EXPECT_FALSE(h.logged("をアタッチしているSceneObjectはありません"));
}

// Every operation of the shared texts writes each of its labels in every language: never empty,
// in that language's font, and no two languages alike.
TEST(SharedTexts, EveryLanguageWritesEveryTextInItsFont) {
    auto h = launch("ja_JP");
    GameManager* gm = GameManager::instance();
    SharedTexts* t = SharedTexts::instance();
    std::vector<Label*> labels{t->languageLabel,  t->modeText,      t->gameStartLabel, t->galleryLabel, t->rankingLabel,
                               t->bonusHintLabel, t->bonusLabel,    t->titleLabel,     t->menuLabel,    t->galleryHeading,
                               t->endingEntryS,   t->endingEntryA,  t->endingEntryB,   t->endingEntryC, t->endingCommentLabel,
                               t->rankingHeading, t->rankingButton1, t->rankingButton2, t->rankingButton3,
                               t->rankingButton4, t->rankingButton5, t->rankingButton6};
    for (int i = 0; i < 6; ++i) labels.push_back(t->gameTitleLabels[(size_t)i]);
    std::set<std::string> languages;
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        gm->language = language;
        // With every ending collected, the four gallery entries are written with their names and
        // not in their locked form.
        gm->endings = {1, 1, 1, 1};
        t->applyLanguage(language);
        t->writeGameTitles();
        t->writeGalleryTexts();
        t->writeEndingComment(2);
        t->writeRankingHeading();
        // Slots 2 to 7 are the six ranking buttons. Slots 2 to 6 take captions 1 to 5, and slot 7
        // takes caption 5 again, where slot - 1 would give 6.
        for (int slot = 2; slot <= 7; ++slot) t->writeRankingCaption(slot == 7 ? 5 : slot - 1, slot);
        std::string all;
        for (Label* l : labels) {
            ASSERT_NE(l, nullptr);
            EXPECT_FALSE(l->text.empty()) << l->gameObject->path();
            EXPECT_EQ(l->font, t->font(language)) << l->gameObject->path();
            all += l->text + "|";
        }
        // The joined texts of one language form one entry of the set, so the final count of 5
        // requires each pair of languages to differ in at least one label, not in every one.
        languages.insert(all);
    }
    EXPECT_EQ(languages.size(), 5u) << "each language writes texts of its own";
}

// The gallery's entries (listed S, A, B, C; the ending flags kept C, B, A, S) name only the
// endings collected, each at its own entry; an index out of range writes nothing new.
TEST(SharedTexts, TheGalleryNamesEachCollectedEndingAtItsEntryAndAnUnknownIndexChangesNothing) {
    auto h = launch("ja_JP");
    GameManager* gm = GameManager::instance();
    SharedTexts* t = SharedTexts::instance();
    Label* entries[4] = {t->endingEntryS, t->endingEntryA, t->endingEntryB, t->endingEntryC};
    auto texts = [&] {
        std::vector<std::string> out;
        for (Label* l : entries) out.push_back(l->text);
        return out;
    };
    for (int language = 0; language < 5; ++language) {
        gm->language = language;
        gm->endings = {0, 0, 0, 0};
        t->writeGalleryTexts();
        // The entries with nothing collected are the baseline, taken anew for each language
        // because the locked text may depend on it.
        const std::vector<std::string> locked = texts();
        for (int ending = 0; ending < 4; ++ending) {
            gm->endings = {0, 0, 0, 0};
            gm->endings[(size_t)ending] = 1;
            t->writeGalleryTexts();
            const std::vector<std::string> now = texts();
            // Checks both directions: the entry at 3 - ending must change and the other three must
            // not. Ending 0 belongs to entry 3 (C), and ending 3 to entry 0 (S).
            for (int entry = 0; entry < 4; ++entry)
                EXPECT_EQ(now[(size_t)entry] != locked[(size_t)entry], entry == 3 - ending)
                    << "language " << language << ", ending " << ending << ", entry " << entry;
        }
    }
    // A language, an ending comment or a ranking category out of range keeps what was written.
    gm->language = 1;
    t->applyLanguage(1);
    t->writeEndingComment(2);
    // Slot 7 is the sixth button, so its caption is the last one chosen and serves as the
    // reference for the out-of-range call at the end.
    t->writeRankingCaption(2, 7);
    const std::string start = t->gameStartLabel->text, comment = t->endingCommentLabel->text,
                      caption = t->rankingButton6->text;
    gm->language = 9;
    t->applyLanguage(9);
    EXPECT_EQ(t->gameStartLabel->text, start);
    // Back to a valid language, so that the index 7 is the only thing out of range in the next
    // call.
    gm->language = 1;
    t->writeEndingComment(7);
    EXPECT_EQ(t->endingCommentLabel->text, comment);
    t->writeRankingCaption(9, 2);  // the last caption again, on the first button
    EXPECT_EQ(t->rankingButton1->text, caption);
}
