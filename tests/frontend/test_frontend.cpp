// The boot loading, the title screen with its menu, credits and gallery, played as a player
// would: tap, let time pass, look at the screen and the save data. Once start is pressed,
// nothing else on the title acts.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ads/banner_ad.h"
#include "frontend/endings_gallery.h"
#include "frontend/loading.h"
#include "frontend/title.h"
#include "frontend/title_effects.h"
#include "frontend/touch_mask.h"
#include "harness.h"
#include "platform/core/audio.h"
#include "platform/render/utf8.h"
#include "platform/storage/config.h"
#include "platform/core/device.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;

namespace {

// The save a title test starts from; Title's constructor writes it to the store before the scene
// loads. The defaults give language 0, the story already seen, no ending unlocked and mode 0.
// Tests name just the fields they change, and designated initializers must follow the order
// declared here.
struct Save {
    int language = 0;
    int story = 1;
    bool allEndings = false;
    int mode = 0;
    std::string name;  // empty = never stored
};

// The main scene on a save prepared beforehand (the language already detected).
struct Title {
    Harness h;
    // Stores the save, flushes it and then loads the scene, so the scene starts from these values.
    // With a `dir` used before, every key written here is overwritten, which is how a second Title
    // stands for a second launch on the same data.
    explicit Title(const Save& s = {}, std::string dir = {}, uint64_t seed = 7) : h(std::move(dir), seed) {
        Store& st = *h.e().store;
        st.SetInt("STARTSUB", 1);
        st.SetInt("SUB", s.language);
        st.SetInt("STORY", s.story);
        st.SetInt("MODE", s.mode);
        // Writes 0 as well as 1, so a directory used before does not carry unlocked endings into a
        // test that wants none.
        for (int i = 1; i <= 4; ++i) st.SetInt("STILL" + std::to_string(i), s.allEndings ? 1 : 0);
        // An empty name leaves the key alone, so a name typed in an earlier Title on the same
        // directory is still there. The name field test relies on this.
        if (!s.name.empty()) st.SetString("NAME", s.name);
        st.Flush();
        h.load("Game");
        h.frames(2);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. A wrong path is therefore reported by name before the caller uses
    // the null pointer.
    GameObject* find(const std::string& p) {
        GameObject* o = h.find(p);
        EXPECT_NE(o, nullptr) << p;
        return o;
    }
    std::string label(const std::string& p) { return find(p)->get<Label>()->text; }
    void tap(const std::string& p) {
        h.tap(find(p));
        h.frames(1);
    }
    GameManager* gm() { return GameManager::instance(); }
    // Returned by value: a snapshot that later saves do not change, so call it again after each
    // action.
    std::map<std::string, Store::Value> saved() { return h.e().store->committed(); }
};

// Gives -1 for a key that was never stored, which keeps a missing entry apart from a stored 0. A
// value stored as text makes std::get throw, which gtest reports as a failure.
int savedInt(Title& t, const std::string& key) {
    auto all = t.saved();
    auto it = all.find(key);
    return it == all.end() ? -1 : std::get<int>(it->second);
}


// The same lookup for tests that hold a bare Harness and no Title.
int savedInt(Harness& h, const std::string& key) {
    auto all = h.e().store->committed();
    auto it = all.find(key);
    return it == all.end() ? -1 : std::get<int>(it->second);
}

// The ASSERT leaves this helper alone, not the calling test: a null object is not tapped, but the
// test goes on to its later checks.
void tapNow(Harness& h, const std::string& path) {
    GameObject* o = h.find(path);
    ASSERT_NE(o, nullptr) << path;
    h.tap(o);
    h.frames(1);
}

// A seed whose next start of a run is the fade (`burst` false) or the big-cat burst.
uint64_t seedStarting(bool burst) {
    // Has no upper limit and ends at the first seed whose first draw fits. The seed holds for the
    // very next draw, so callers reseed right before tapping start, with nothing drawing in
    // between.
    for (uint64_t seed = 1;; ++seed)
        if ((Random(seed).range(0, 10) == 1) == burst) return seed;
}

}  // namespace

TEST(Boot, LoadsGameBehindAProgressBarThatFollowsTheLoading) {
    Harness h;
    h.load("Boot");
    auto* slider = h.find("Boot/Bar")->get<Slider>();
    auto* loading = h.find("Boot")->get<grimpaw::LoadingScreen>();
    h.frames(1);  // Start: the load is requested with the switch held back
    // The screen's own request is watched here. It must exist before its switch flag can be read,
    // hence ASSERT.
    ASSERT_TRUE(loading->pendingLoad);
    EXPECT_FALSE(loading->pendingLoad->allowSceneActivation);
    EXPECT_EQ(slider->value, 0.f);

    std::vector<float> seen;
    int frames = 1;
    // The scene's name is checked before each pass because `slider` and `loading` belong to the
    // Boot scene and are read only while it is active. The limit of 2000 frames turns a stuck load
    // into a failure instead of an endless loop.
    while (h.e().activeScene()->name == "Boot" && frames < 2000) {
        seen.push_back(slider->value);
        h.frames(1);
        ++frames;
        // One frame passed before the loop, so the count reaches 2 on the first pass. The scene is
        // checked again because the frame just run may already have switched it.
        if (frames == 2 && h.e().activeScene()->name == "Boot") {
            EXPECT_TRUE(loading->pendingLoad->allowSceneActivation) << "released on the second frame";
        }
    }
    ASSERT_EQ(h.e().activeScene()->name, "Game");
    EXPECT_GT(frames, 10) << "the fonts, pictures and sounds are loaded over several frames";
    ASSERT_FALSE(seen.empty());
    // The bar may stand still between frames but must not go back.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    // The last value was read just before the frame that switched scenes. It must be past half and
    // at most 0.9: the bar is not expected to be seen full.
    EXPECT_GT(seen.back(), 0.5f);
    EXPECT_LE(seen.back(), 0.9f);
    h.frames(2);
    EXPECT_TRUE(h.find("Title")->activeInHierarchy());
    EXPECT_TRUE(h.e().pendingSceneError.empty()) << h.e().pendingSceneError;
}

// Between the press of start and the run (0.7 s) the title is still on screen: none of its other
// controls opens anything, changes a setting or sounds, and start itself acts once.
TEST(TitleStart, OncePressedNothingElseOnTheTitleActsAndStartActsOnce) {
    // Both steps take the Harness as an argument because the loop below builds a new one for each
    // case.
    struct Case {
        const char* name;
        std::function<void(Harness&)> press;     // during the 0.7 s
        std::function<void(Harness&)> unchanged;  // after the run has begun
    };
    // Makes the check for a panel that must have stayed closed. The returned function keeps the
    // bare pointer, which is fine for the string literals passed here, since they last as long as
    // the program.
    auto hidden = [](const char* panel) {
        return [panel](Harness& h) { EXPECT_FALSE(h.find(panel)->activeSelf()) << panel; };
    };
    const Case cases[] = {
        {"mode", [](Harness& h) { tapNow(h, "Title/Buttons/Mode"); },
         [](Harness& h) {
             // A press that got through would have moved the mode from 0 to 1, in the game and in
             // the save.
             EXPECT_EQ(GameManager::instance()->mode, 0);
             EXPECT_EQ(savedInt(h, "MODE"), 0);
         }},
        {"collection", [](Harness& h) { tapNow(h, "Title/Buttons/Collect"); }, hidden("Gallery")},
        {"ranking", [](Harness& h) { tapNow(h, "Title/Buttons/Ranking"); }, hidden("Ranking")},
        {"menu", [](Harness& h) { tapNow(h, "Title/Buttons/Menu"); }, hidden("Menu")},
        {"credits", [](Harness& h) { tapNow(h, "Title/Tokuten"); }, hidden("Credits")},
        {"language, from the menu",
         [](Harness& h) {
             // The first tap should open nothing. The second is for the case where it did: the
             // language would then move on from 1 and be saved.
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
             // Both are checked: the name in use is still the default, and the key is absent from
             // the save, not stored with some value.
             EXPECT_EQ(GameManager::instance()->playerName, GameManager::kDefaultName);
             EXPECT_EQ(h.e().store->committed().count("NAME"), 0u);
         }},
        {"hover",
         [](Harness& h) {
             h.e().input->pointerMove(h.find("Title/Buttons/Mode")->worldPos());
             // With the 0.2 s already run, this comes to about 0.65 s, so the scale is read while
             // the title is still on screen. A button that reacted would have grown towards 1.08.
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
        // Forces the fade, so BigCats is empty after the first start and cats found there can only
        // come from a second one.
        h.e().random.reseed(seedStarting(false));
        tapNow(h, "Title/Buttons/Start");
        h.run(0.2f);
        c.press(h);
        // 0.2 s and 0.6 s already pass the 0.7 s wait, even for a case whose own step takes hardly
        // any time.
        h.run(0.6f);
        ASSERT_TRUE(h.find("Run")->activeSelf());
        EXPECT_FALSE(h.find("Title")->activeSelf());
        // The count covers the whole case, so a second start would show here as 2.
        EXPECT_EQ(h.e().audio->shots("se_start"), 1) << "the start's sound only";
        EXPECT_EQ(h.e().audio->shots("kie"), 0);
        c.unchanged(h);
    }
}

TEST(TitleStart, GoesToTheRunOrToTheStoryAfterSevenTenths) {
    for (int story : {1, 0}) {
        SCOPED_TRACE(story ? "story seen" : "story unseen");
        Title t(Save{.story = story});
        auto* banner = t.h.e().FindObjectOfType<grimpaw::BannerAd>();
        // The view is dereferenced below, so the test stops here if the banner or its view is
        // missing.
        ASSERT_TRUE(banner && banner->bannerView);
        EXPECT_TRUE(banner->bannerView->isVisible());
        t.tap("Title/Buttons/Start");
        EXPECT_TRUE(banner->bannerView->isDestroyed()) << "the banner goes when a run starts";
        EXPECT_EQ(t.h.e().audio->shots("se_start"), 1);
        EXPECT_FALSE(t.find("Title/BannerBlack")->activeSelf());
        // The tap's own frame and 0.6 s stay just under 0.7 s; the 0.15 s further down carries the
        // time past it. The two runs bracket the moment of the switch.
        t.h.run(0.6f);
        EXPECT_TRUE(t.find("Title")->activeSelf());
        EXPECT_FALSE(t.find("Run")->activeSelf());
        EXPECT_FALSE(t.find("Story")->activeSelf());
        t.h.run(0.15f);
        EXPECT_FALSE(t.find("Title")->activeSelf());
        EXPECT_FALSE(t.find("Title/Buttons")->activeSelf());
        EXPECT_FALSE(t.find("Title/Cat")->activeSelf());
        // Exactly one of the two opens: Run for a stored STORY of 1, Story for 0.
        EXPECT_EQ(t.find("Run")->activeSelf(), story == 1);
        EXPECT_EQ(t.find("Story")->activeSelf(), story == 0);
    }
}

// The same seed gives the same start: either the fade, or five big cats that vanish after 3 s.
TEST(TitleStart, BigCatBurstIsOneStartInTenAndFollowsTheSeed) {
    auto burstsWith = [](uint64_t seed) { return Random(seed).range(0, 10) == 1; };
    uint64_t burstSeed = 0, fadeSeed = 0;
    // Zero means "not found yet", so the seeds count from 1. The conditional picks which variable
    // to assign, and the loop stops once both are set; until then a later seed of the same kind
    // replaces the earlier one.
    for (uint64_t s = 1; s < 200 && (!burstSeed || !fadeSeed); ++s) (burstsWith(s) ? burstSeed : fadeSeed) = s;
    ASSERT_TRUE(burstSeed && fadeSeed);

    // Reseeds right before the tap, so the start makes the first draw from this seed.
    auto start = [](Title& t, uint64_t seed) {
        t.h.e().random.reseed(seed);
        t.tap("Title/Buttons/Start");
    };
    {
        Title t;
        start(t, fadeSeed);
        EXPECT_TRUE(t.find("Fade")->activeSelf());
        EXPECT_TRUE(t.find("BigCats")->children().empty());
    }
    std::vector<Vec3> first;
    // Two fresh games on one seed: the first round keeps where the cats were placed, the second
    // must match it exactly.
    for (int round = 0; round < 2; ++round) {
        Title t;
        start(t, burstSeed);
        EXPECT_FALSE(t.find("Fade")->activeSelf());
        auto& cats = t.find("BigCats")->children();
        ASSERT_EQ(cats.size(), 5u);
        std::vector<Vec3> placed;
        for (auto& c : cats) {
            EXPECT_GE(c->t.pos.x, -175.f);
            EXPECT_LE(c->t.pos.x, 175.f);
            EXPECT_GE(c->t.pos.y, 0.f);
            EXPECT_LE(c->t.pos.y, 600.f);
            EXPECT_GE(c->t.scale.x, 3.f);
            EXPECT_LE(c->t.scale.x, 6.f);
            EXPECT_EQ(c->t.scale.x, c->t.scale.y);
            auto* face = c->get<grimpaw::TitleBigCat>();
            // These bounds are asserted because `face` indexes `facePictures` just below.
            ASSERT_GE(face->face, 0);
            ASSERT_LT(face->face, 5);
            EXPECT_EQ(c->get<Image>()->sprite, face->facePictures[face->face]);
            // Position and size packed into one Vec3 for comparing: the third number is the scale,
            // not a depth.
            placed.push_back({c->t.pos.x, c->t.pos.y, c->t.scale.x});
        }
        if (round == 0) first = placed;
        else EXPECT_EQ(placed, first);
        // About 2.9 s and then 3.1 s after the tap, on either side of the 3 s life. The title
        // gives way at 0.7 s, so the cats must also outlast that switch.
        t.h.run(2.9f);
        EXPECT_EQ(t.find("BigCats")->children().size(), 5u);
        t.h.run(0.2f);
        EXPECT_TRUE(t.find("BigCats")->children().empty());
    }
}

TEST(TitleMode, CyclesThroughTheModesOnOfferAndSavesEachPress) {
    const Color red = grimpaw::TitleScreen::kModeRed, purple = grimpaw::TitleScreen::kModePurple;
    // `modes` and `captions` run in step, one entry per press, counted from a saved mode 0.
    // Without the endings the third press wraps from 2 to 0; with them it reaches 3 and the fourth
    // wraps.
    struct Case {
        bool allEndings;
        std::vector<int> modes;
        std::vector<std::string> captions;  // English
    };
    const Case cases[] = {
        {false, {1, 2, 0, 1}, {"mode2:Normal", "mode3:Difficult", "mode1:Easy", "mode2:Normal"}},
        {true, {1, 2, 3, 0}, {"mode2:Normal", "mode3:Difficult", "mode4:Curse", "mode1:Easy"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.allEndings ? "all endings" : "no ending");
        Title t(Save{.language = 1, .allEndings = c.allEndings});
        EXPECT_EQ(t.label("Title/Buttons/Mode/Label"), "mode1:Easy");
        for (size_t i = 0; i < c.modes.size(); ++i) {
            t.tap("Title/Buttons/Mode");
            EXPECT_EQ(t.gm()->mode, c.modes[i]);
            EXPECT_EQ(savedInt(t, "MODE"), c.modes[i]);
            EXPECT_EQ(t.label("Title/Buttons/Mode/Label"), c.captions[i]);
            EXPECT_EQ(t.find("Title/Buttons/Mode")->get<Image>()->color, c.modes[i] == 3 ? purple : red);
        }
    }
    // A saved mode 3 starts purple, and the next press goes back to the first mode in red.
    Title t(Save{.language = 1, .allEndings = true, .mode = 3});
    EXPECT_EQ(t.find("Title/Buttons/Mode")->get<Image>()->color, purple);
    EXPECT_EQ(t.label("Title/Buttons/Mode/Label"), "mode4:Curse");
    t.tap("Title/Buttons/Mode");
    EXPECT_EQ(t.gm()->mode, 0);
    EXPECT_EQ(t.find("Title/Buttons/Mode")->get<Image>()->color, red);
}

TEST(TitleMenu, LanguageButtonCyclesAllLabelsAtOnceAndSaves) {
    Title t;
    t.tap("Title/Buttons/Menu");
    EXPECT_TRUE(t.find("Menu")->activeSelf());
    EXPECT_FALSE(t.find("Title/Buttons")->activeSelf());
    EXPECT_EQ(t.label("Menu/Heading"), "メニュー");

    // Row i is what the screen shows after press i + 1. The game starts in language 0, so the
    // first row is language 1 and the last is language 0 again: for i = 4, (4 + 1) % 5 = 0.
    struct Want { const char *start, *language, *heading, *font; };
    const Want want[] = {
        {"Game Start!", "English", "MENU", "jp_font"},
        {"遊戲開始 ", "繁體中文", "設置", "ch_font"},
        {"游戏开始", "简体中文", "设置", "ch_font2"},
        {"게임 시작", "한국어", "메뉴", "ko_font"},
        {"ゲームスタート", "日本語", "メニュー", "jp_font"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        t.tap("Menu/Language");
        int language = (i + 1) % 5;
        EXPECT_EQ(t.gm()->language, language);
        EXPECT_EQ(savedInt(t, "SUB"), language);
        // The title's buttons are hidden while the menu is open, so this also checks that labels
        // on inactive objects change with the language.
        EXPECT_EQ(t.label("Title/Buttons/Start/Label"), want[i].start);
        EXPECT_EQ(t.label("Menu/Language/Label"), want[i].language);
        EXPECT_EQ(t.label("Menu/Heading"), want[i].heading);
        for (auto* p : {"Title/Buttons/Start/Label", "Menu/Heading", "Menu/Contact", "Menu/Header/Title",
                        "Title/Logo/Name", "Title/Buttons/Mode/Label"})
            EXPECT_EQ(t.find(p)->get<Label>()->font.name, want[i].font) << p;
    }
    EXPECT_NE(t.label("Menu/Contact").find(grimpaw::gameConfig(t.h.e()).contactMail), std::string::npos);

    t.tap("Menu/Website");
    // Asserted before the first entry is read; a count of one also shows that a single tap opens
    // the page once.
    ASSERT_EQ(t.h.e().device->openedURLs.size(), 1u);
    EXPECT_EQ(t.h.e().device->openedURLs[0], grimpaw::gameConfig(t.h.e()).website);

    t.tap("Menu/Close");
    EXPECT_FALSE(t.find("Menu")->activeSelf());
    EXPECT_TRUE(t.find("Title/Buttons")->activeSelf());
    EXPECT_TRUE(t.find("Title/Cat")->activeSelf());
}

TEST(TitleMenu, NameFieldTakesTenCharactersAndStoresWhatItHolds) {
    // Both launches below share this directory. The first Title ends with its block, before the
    // second opens the same data.
    std::string dir = tempDir("name");
    {
        Title t(Save{}, dir);
        t.tap("Title/Buttons/Menu");
        EXPECT_EQ(t.find("Menu/NameField")->get<InputField>()->text, "") << "first launch: as the scene set it";
        t.tap("Menu/NameField");
        t.h.e().input->textInput("のろいのグリンパウだよ");  // 11 characters, 33 bytes
        t.h.frames(1);
        // The limit counts characters, not bytes: ten of the eleven stay, which is 30 of the 33
        // bytes.
        EXPECT_EQ(t.label("Menu/NameField/Text"), "のろいのグリンパウだ");
        t.h.e().input->keyEnter();
        t.h.frames(1);
        EXPECT_EQ(t.gm()->playerName, "のろいのグリンパウだ");
        // The lookup works on a copy of the save, so asking for a key that is not there cannot add
        // it to the store.
        EXPECT_EQ(std::get<std::string>(t.saved()["NAME"]), "のろいのグリンパウだ");
    }
    {
        Title t(Save{}, dir);
        t.tap("Title/Buttons/Menu");
        EXPECT_EQ(t.find("Menu/NameField")->get<InputField>()->text, "のろいのグリンパウだ");
        EXPECT_EQ(t.label("Menu/NameField/Text"), "のろいのグリンパウだ");
        t.tap("Menu/NameField");
        // One press removes one whole character, so ten presses empty a text of 30 bytes.
        for (int i = 0; i < 10; ++i) t.h.e().input->keyBackspace();
        t.h.frames(1);
        t.tap("Menu/Heading");  // a tap elsewhere ends the edit too
        // The cleared name stays empty; the default name does not come back in its place.
        EXPECT_EQ(t.gm()->playerName, "");
        EXPECT_EQ(std::get<std::string>(t.saved()["NAME"]), "") << "an empty name is stored as it is";

        // Bytes that are not UTF-8, typed a few at a time: each is one character (shown as
        // U+FFFD), so the field still stops at ten.
        t.tap("Menu/NameField");
        // Four times three bytes offers twelve characters, of which the last two must be dropped.
        for (int i = 0; i < 4; ++i) t.h.e().input->textInput("\x80\x80\xBF");
        t.h.frames(1);
        const std::string& held = t.find("Menu/NameField")->get<InputField>()->text;
        EXPECT_EQ(held.size(), 10u);
        EXPECT_EQ(gp::text::decodeUtf8(held).size(), 10u);
    }
}

TEST(TitleHover, ButtonsGrowUnderThePointerAndShrinkBack) {
    Title t;
    GameObject* start = t.find("Title/Buttons/Start");
    t.h.e().input->pointerMove(start->worldPos());
    t.h.run(0.6f);
    EXPECT_NEAR(start->t.scale.x, 1.08f, 1e-3);
    EXPECT_NEAR(start->t.scale.y, 1.08f, 1e-3);
    // Far from the button, so the pointer leaves it and the scale goes back to 1.
    t.h.e().input->pointerMove({0, 600});
    t.h.run(0.6f);
    EXPECT_NEAR(start->t.scale.x, 1.f, 1e-3);
}

TEST(TitleCredits, CompletionBonusOpensThePictureWithCreditsAndATapCloses) {
    // This Title is a temporary, gone at the end of the statement, so its game has ended before
    // the next one starts.
    EXPECT_FALSE(Title(Save{}).find("Title/Tokuten")->activeSelf());
    Title t(Save{.language = 1, .allEndings = true});
    ASSERT_TRUE(t.find("Title/Tokuten")->activeSelf());
    EXPECT_EQ(t.label("Title/Tokuten/Line1"), "Tap here");
    t.tap("Title/Tokuten");
    EXPECT_TRUE(t.find("Credits")->activeSelf());
    EXPECT_FALSE(t.find("Title/Buttons")->activeSelf());
    EXPECT_EQ(t.label("Credits/Return"), "Tap to\ngo back");
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // text begins and leaves the rest open.
    EXPECT_EQ(t.label("Credits/Creator").rfind("<size=30> Vetchwood </size>\nProduct by ", 0), 0u);
    t.tap("Credits");
    EXPECT_FALSE(t.find("Credits")->activeSelf());
    EXPECT_TRUE(t.find("Title/Buttons")->activeSelf());
}

TEST(Gallery, LockedEndingsRefuseAndUnlockedOnesOpenTheirPicture) {
    Title t(Save{.language = 1});
    // Save can unlock all four endings or none. One alone has to be stored after the constructor
    // has written its zeros, and the scene loaded again.
    t.h.e().store->SetInt("STILL4", 1);  // only rank S, seen by the next load
    t.h.e().store->Flush();
    t.h.load("Game");
    t.h.frames(2);
    t.tap("Title/Buttons/Collect");
    ASSERT_TRUE(t.find("Gallery")->activeSelf());
    EXPECT_EQ(t.label("Gallery/Header/Heading"), "Ending collection");
    // Key, button and picture are numbered differently: STILL4 unlocks Btn1, and the picture it
    // opens is still_3.
    EXPECT_EQ(t.label("Gallery/List/Btn1/Label"), "Rank S：Absorb.");
    EXPECT_EQ(t.label("Gallery/List/Btn4/Label"), "Rank C：？？？");

    auto* audio = t.h.e().audio.get();
    for (auto* locked : {"Gallery/List/Btn2", "Gallery/List/Btn3", "Gallery/List/Btn4"}) {
        // The counter runs on through the test, so each locked button is judged by the difference
        // it makes.
        int before = audio->shots("miss");
        t.tap(locked);
        EXPECT_EQ(audio->shots("miss"), before + 1) << locked;
        EXPECT_FALSE(t.find("Gallery/Pict")->activeSelf());
    }
    t.tap("Gallery/List/Btn1");
    ASSERT_TRUE(t.find("Gallery/Pict")->activeSelf());
    EXPECT_FALSE(t.find("Gallery/List/Btn1")->activeSelf());
    EXPECT_EQ(t.find("Gallery/Pict")->get<Image>()->sprite.name, "still_3");
    EXPECT_EQ(t.label("Gallery/Pict/Comment").rfind("I was made to absorb", 0), 0u);

    // Back has two levels: from a picture it returns to the list, and from the list it closes the
    // gallery.
    t.tap("Gallery/Back");
    EXPECT_TRUE(t.find("Gallery")->activeSelf()) << "back from a picture returns to the list";
    EXPECT_FALSE(t.find("Gallery/Pict")->activeSelf());
    EXPECT_TRUE(t.find("Gallery/List/Btn1")->activeSelf());
    t.tap("Gallery/Back");
    EXPECT_FALSE(t.find("Gallery")->activeSelf());
}

// Every label of the front-end screens is drawn in a font that has all its glyphs, in all five
// languages. With GRIMPAW_SHOTS_DIR set, the screens are also saved as PNG files.
// A round close button (96 units, drawn at 120) over a panel: its transparent corners let touches
// through to the panel; a picture that cannot be read stops filtering after saying so once. The
// same with a renderer and without one (a headless run draws nothing; replays rely on this).
TEST(TouchAreas, TransparentPixelsLetTouchesThroughToWhatLiesBehind) {
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "no renderer");
        Harness h({}, 7, drawn);
        ASSERT_EQ(h.e().renderer != nullptr, drawn);
        h.loadText(R"({"roots": [{"name": "Panel", "size": [750, 1334], "components": [
            {"type": "Image", "raycastTarget": true}], "children": [
          {"name": "Close", "size": [120, 120], "components": [{"type": "Image", "sprite": "menu_close"},
            {"type": "Button"}, {"type": "RaycastMask"}]},
          {"name": "Broken", "pos": [0, 300], "size": [120, 120], "components": [
            {"type": "Image", "sprite": "menu_close"}, {"type": "Button"}, {"type": "RaycastMask"}]},
          {"name": "Hidden", "pos": [0, -300], "size": [120, 120], "components": [
            {"type": "Image", "sprite": "menu_close"}, {"type": "Button"}, {"type": "RaycastMask"}]},
          {"name": "Lid", "pos": [0, -300], "size": [200, 200], "components": [{"type": "Button"}]}]}]})");
        // Set by code, not by the scene.
        for (const char* p : {"Panel/Broken", "Panel/Hidden"}) h.find(p)->get<Image>()->sprite.name = "no_such_picture";
        h.frames(1);
        GameObject* panel = h.find("Panel");
        GameObject* close = h.find("Panel/Close");
        Input& in = *h.e().input;
        EXPECT_EQ(in.hitTest({0, 0}), close) << "the middle of the disc";
        EXPECT_EQ(in.hitTest({40, 0}), close) << "inside the rim";
        // The square reaches 60 units from its centre along each axis. (-57, 57) lies inside it
        // but about 81 from the centre, well outside the disc, while (40, 0) is on it.
        EXPECT_EQ(in.hitTest({-57, 57}), panel) << "the empty corner of its square";
        EXPECT_EQ(in.hitTest({57, -57}), panel);

        // Counts matching lines in the whole log, so the checks below read as a running total: 0,
        // then 1, and still 1.
        auto notReadable = [&] {
            int n = 0;
            for (auto& l : h.e().log.lines) n += l.find("Mask texture not readable") != std::string::npos;
            return n;
        };
        EXPECT_EQ(in.hitTest({0, -300}), h.find("Panel/Lid"));
        EXPECT_EQ(notReadable(), 0) << "a mask under what was touched is not asked";
        GameObject* broken = h.find("Panel/Broken");
        EXPECT_EQ(in.hitTest({0, 300}), panel) << "the touch that finds the picture unreadable passes";
        EXPECT_EQ(notReadable(), 1);
        EXPECT_EQ(in.hitTest({0, 300}), broken) << "then the rectangle decides";
        // The same corner that lets touches through on Close, moved up by 300. It hits here
        // because the picture no longer has a say.
        EXPECT_EQ(in.hitTest({-57, 357}), broken);
        EXPECT_EQ(notReadable(), 1) << "said once";
    }
}

// A headless run without screenshots creates no renderer; with --shots it has one.
TEST(Headless, NoRendererUnlessScreenshotsAreAsked) {
    for (bool shots : {false, true}) {
        std::string dir = tempDir("headless");
        AppOptions o;
        o.headless = true;
        o.dataDir = dir;
        o.configFile = dir + "/no-config.json";
        if (shots) o.shotsDir = dir + "/shots";
        int frames = 0;
        // Starts as the opposite of what is expected, so the test fails if the frame callback is
        // not called at all.
        bool renderer = !shots;
        EXPECT_EQ(runApp(o, {[&](Engine& e) {
                      renderer = e.renderer != nullptr;
                      // True for 29 calls and false on the 30th, which lets runApp finish and
                      // return.
                      return ++frames < 30;
                  }}),
                  0);
        EXPECT_EQ(renderer, shots);
        std::filesystem::remove_all(dir);
    }
}

// A 100 × 60 picture with borders of different widths: left 10, bottom 6, right 30, top 14.
// Rectangle point -> picture point, each border unstretched, the middle band stretched; the
// drawing's pieces map every point the same way.
TEST(TouchAreas, NineSlicedPicturesMapEachBorderUnstretched) {
    // Four different widths, so mixing up two sides changes a result. The middle band is columns
    // 10 to 70 of 100 and rows 6 to 46 of 60.
    const SliceBorders b{10, 6, 30, 14};
    // `l` is a point along a rectangle of length `len`, and `want` the picture point it shows; `y`
    // picks the vertical axis. For 90 of 200, the band 10 to 170 shows 10 to 70, so halfway along
    // gives 40. Upwards, 60 of 120 gives 6 + 54 / 100 * 40 = 27.6.
    struct Case { bool y; float l, len, want; const char* what; };
    const Case cases[] = {
        {false, 5, 100, 5, "left border, unstretched"},
        {false, 5, 200, 5, "left border, stretched to twice the width: the same column"},
        {false, 9.99f, 200, 9.99f, "just inside the left border"},
        {false, 10, 200, 10, "lx = L: the band's first column"},
        {false, 90, 200, 40, "the middle of the stretched band"},
        {false, 170, 200, 70, "on the boundary W - R: the band's last column, not the right border"},
        {false, 185, 200, 85, "right border (30 wide), unstretched"},
        {false, 5, 30, 5, "narrower than both borders: the left one from the left edge"},
        {false, 10, 30, 80, "and past it, the right border up to the right edge"},
        {false, 29, 30, 99, "the right edge"},
        {false, 10, 40, 10, "exactly both borders: a band of no length maps to its start"},
        {true, 3, 120, 3, "bottom border, unstretched"},
        {true, 60, 120, 27.6f, "the stretched band, upwards"},
        {true, 113, 120, 53, "top border (14 tall), unstretched"},
        {true, 4, 10, 4, "lower than both: the bottom one from the bottom"},
        {true, 8, 10, 58, "and the top one up to the top"},
    };
    for (const auto& c : cases) {
        // The axis not under test is kept at the picture's own size, at its middle, and its result
        // is not read.
        Vec2 t = c.y ? grimpaw::TouchMask::slicedToPicture(50, c.l, 100, c.len, 100, 60, b)
                     : grimpaw::TouchMask::slicedToPicture(c.l, 30, c.len, 60, 100, 60, b);
        EXPECT_NEAR(c.y ? t.y : t.x, c.want, 1e-3f) << c.what;
        // Comparing with the left and right borders is enough: the one case with a band of no
        // length is horizontal, 10 + 30 = 40.
        if (c.len == b.left + b.right) continue;  // a band of no length is a seam in the drawing
        // The drawing shows the same picture point there.
        SliceSpan spans[3];
        int n = c.y ? slicedSpans(c.len, 60, b.bottom, b.top, spans) : slicedSpans(c.len, 100, b.left, b.right, spans);
        bool found = false;
        // Each piece includes its start but not its end, so a point on a seam belongs to the piece
        // after it. At 170 of 200 that is the right border, whose first column is also 70, so both
        // mappings agree.
        for (int i = 0; i < n && !found; ++i)
            if (c.l >= spans[i].r0 && c.l < spans[i].r1) {
                found = true;
                // How far the point lies along its piece, from 0 to 1, carried over to the
                // picture. The piece has some length here, because it contains the point.
                float k = (c.l - spans[i].r0) / (spans[i].r1 - spans[i].r0);
                EXPECT_NEAR(spans[i].p0 + k * (spans[i].p1 - spans[i].p0), c.want, 1e-3f) << "drawn: " << c.what;
            }
        EXPECT_TRUE(found) << c.what;
    }

    // Scene data: "border" gives all four sides, a side named on its own overrides it.
    Harness h({}, 7, true);
    h.loadText(R"({"roots": [{"name": "Plate", "size": [300, 80], "components": [
        {"type": "Image", "sprite": "panel", "imageType": "sliced", "border": 20, "borderRight": 34}]}]})");
    // The sides are listed left, bottom, right, top, so the overriding 34 stands third.
    EXPECT_EQ(h.find("Plate")->get<Image>()->borders, (SliceBorders{20, 20, 34, 20}));
}

TEST(FrontendScreens, EveryLabelHasItsGlyphsInAllLanguages) {
    const char* shots = std::getenv("GRIMPAW_SHOTS_DIR");
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        Harness h({}, 7, true);
        Store& st = *h.e().store;
        st.SetInt("STARTSUB", 1);
        st.SetInt("SUB", language);
        // With all endings unlocked the credits button is on the title and the gallery's pictures
        // can be opened, so their texts are checked too.
        for (int i = 1; i <= 4; ++i) st.SetInt("STILL" + std::to_string(i), 1);
        st.SetString("NAME", "ぐりむ");
        st.Flush();
        // Lets the screen settle for four frames, then walks the scene with its own stack and
        // checks the labels on show. With pictures asked for, it also saves the screen under its
        // name and language number.
        auto shoot = [&](const std::string& name) {
            h.frames(4);
            std::vector<GameObject*> stack;
            for (auto& r : h.e().activeScene()->roots) stack.push_back(r.get());
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                // Skips the object before its children are pushed, so everything below a hidden
                // panel is left out.
                if (!o->activeSelf()) continue;
                if (auto* l = o->get<Label>(); l && !l->text.empty()) {
                    std::string missing;
                    EXPECT_TRUE(h.e().renderer->fontCovers(l->font.name, plainText(l->text), &missing))
                        << name << ": " << o->path() << " misses '" << missing << "' in " << l->font.name;
                }
                for (auto& c : o->children()) stack.push_back(c.get());
            }
            if (shots) {
                h.e().renderer->savePNG(std::string(shots) + "/" + name + "_" + std::to_string(language) + ".png");
            }
        };
        if (shots) std::filesystem::create_directories(shots);
        if (language == 0) {
            h.load("Boot");
            auto* bar = h.find("Boot/Bar")->get<Slider>();
            // Stops with the bar about half full, for the picture. The limit keeps a load that
            // does not advance from hanging the test.
            for (int i = 0; i < 500 && bar->value < 0.45f; ++i) h.frames(1);
            h.frames(1);
            if (shots) h.e().renderer->savePNG(std::string(shots) + "/boot.png");
        }
        h.load("Game");
        shoot("title");
        h.tap(h.find("Title/Buttons/Menu"));
        shoot("menu");
        // No frame passes between closing this panel and tapping the next control, so the close
        // has to take effect within the tap.
        h.tap(h.find("Menu/Close"));
        h.tap(h.find("Title/Tokuten"));
        shoot("credits");
        h.tap(h.find("Credits"));
        h.tap(h.find("Title/Buttons/Collect"));
        shoot("gallery");
        h.tap(h.find("Gallery/List/Btn2"));
        shoot("gallery_pict");
        if (language == 1) {
            // The start with the big cats, over the first frames of the run's countdown.
            uint64_t seed = 1;
            while (Random(seed).range(0, 10) != 1) ++seed;
            // Loads the scene afresh because the gallery is still open over the title.
            h.load("Game");
            h.frames(2);
            h.e().random.reseed(seed);
            h.tap(h.find("Title/Buttons/Start"));
            // Past the 0.7 s switch and well before the cats vanish at 3 s, so they are seen over
            // the run.
            h.run(0.8f);
            shoot("bigcats");
        }
    }
}
