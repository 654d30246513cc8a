// The story and tutorial before the first run, played through the real main scene: tap the
// panel, tap the demo cats, let time pass, look at the labels, the cats and the save data.
#include <array>
#include <cmath>

#include "frontend/story.h"
#include "harness.h"
#include "platform/core/audio.h"
#include "platform/core/input.h"
#include "platform/core/ui.h"
#include "platform/render/render.h"
#include "platform/render/text_layout.h"
#include "platform/storage/store.h"
#include "story_run.h"
#include "state/game_manager.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;
using grimpaw::StoryPanel;

namespace {

}  // namespace

// messageIndex moves on when a message finishes, not when it starts: it is 1 while message 1 is
// typed, becomes 2 once that message is complete, and stays 2 while message 2 is typed. The index
// therefore has to be read together with messageShown to tell which text is on screen.
TEST(Story, ATapWhileTypingShowsTheWholeMessageAndTheNextTapAdvances) {
    StoryRun s;
    ASSERT_EQ(s.story->messageIndex, 1);
    EXPECT_EQ(s.label(1)->text, s.story->messages[1]);
    s.h.run(0.5f);
    EXPECT_FALSE(s.story->messageShown);
    EXPECT_GT(s.label(1)->visibleChars, 0) << "typing at ten letters a second";
    // Half a second at ten letters a second is about five letters, so the count must lie strictly
    // between nothing and the full length. visibleLength measures the text without its markup,
    // which makes it comparable with visibleChars.
    EXPECT_LT(s.label(1)->visibleChars, visibleLength(s.story->messages[1]));

    s.tapPanel();
    EXPECT_TRUE(s.story->messageShown);
    EXPECT_EQ(s.story->messageIndex, 2);
    // A visibleChars of -1 means no limit. It is not a count, so comparing it as a number with a
    // length would mislead.
    EXPECT_EQ(s.label(1)->visibleChars, -1) << "the whole message at once";
    EXPECT_FALSE(s.shown("Story/Hue0"));

    s.tapPanel();
    EXPECT_FALSE(s.story->messageShown);
    EXPECT_EQ(s.story->messageIndex, 2);
    EXPECT_EQ(s.label(1)->text, s.story->messages[2]);
    EXPECT_TRUE(s.shown("Story/Hue0")) << "the picture of message 2";

    // Left alone, a message types out by itself and counts as finished.
    s.h.run(30);
    EXPECT_TRUE(s.story->messageShown);
    EXPECT_EQ(s.story->messageIndex, 3);

    // The tutorial label behaves the same way.
    s.showThrough(7);
    // The step 6 card needs a tap on the demo pair, so showThrough(7) has already gone past it.
    // From step 6 on the text goes to label 2, while messageIndex keeps counting across both
    // labels.
    s.tapPanel();  // step 8: message 8 and the mark at the level
    EXPECT_EQ(s.label(2)->text, s.story->messages[8]);
    EXPECT_TRUE(s.shown("Story/Maru0"));
    EXPECT_FALSE(s.story->messageShown);
    s.tapPanel();
    EXPECT_TRUE(s.story->messageShown);
    EXPECT_EQ(s.story->messageIndex, 9);
    EXPECT_EQ(s.label(2)->visibleChars, -1);
}

// Step 6 turns on waitingForCatTap, and until the pair is tapped a panel tap can neither complete
// the message nor move on. The test checks this gate both while the message is typed and after it
// is shown, then opens it with a tap on Cat2.
TEST(Story, PanelTapsWaitForTheDemoAbsorptionAndASecondTapOnThePairIsAMissAtCat1) {
    StoryRun s;
    s.showThrough(5);
    EXPECT_FALSE(s.shown("Story/Text2"));
    s.tapPanel();  // step 6
    EXPECT_TRUE(s.shown("Story/Text2"));
    EXPECT_TRUE(s.shown("Story/Tutorial"));
    EXPECT_TRUE(s.story->waitingForCatTap);
    EXPECT_FALSE(s.shown("Story/Cat1")) << "the demo pair comes half a second later";
    s.h.run(0.55f);
    EXPECT_TRUE(s.shown("Story/Cat1"));
    EXPECT_TRUE(s.shown("Story/Cat2"));

    // Taps on the panel neither skip message 6 nor move on once it is shown.
    int typed = s.label(2)->visibleChars;
    s.tapPanel();
    EXPECT_NE(s.label(2)->visibleChars, -1);
    // Each tapPanel lets a frame pass, so another letter may appear during the tap. The count may
    // therefore grow, but it must not jump to -1.
    EXPECT_GE(s.label(2)->visibleChars, typed);
    s.h.run(30);
    ASSERT_TRUE(s.story->messageShown);
    ASSERT_EQ(s.story->messageIndex, 7);
    for (int i = 0; i < 3; ++i) s.tapPanel();
    // Index 7 here still means that message 6 is the one on screen; message 7 is only the next to
    // be typed.
    EXPECT_EQ(s.story->messageIndex, 7);
    EXPECT_EQ(s.label(2)->text, s.story->messages[6]);
    EXPECT_EQ(s.shots("nice"), 0);

    // The demo absorption: Cat1 shows level 2, Cat2 goes, message 7 is typed, taps count again.
    int vanishSounds = s.shots("kie");
    // Either cat of the pair will do for the tap. Cat2 is tapped here, yet Cat1 is the one that
    // stays and changes level.
    s.tap("Story/Cat2");
    EXPECT_EQ(s.shots("kie"), vanishSounds + 1);
    EXPECT_FALSE(s.story->waitingForCatTap);
    EXPECT_FALSE(s.story->demoPending);
    EXPECT_EQ(s.label(2)->text, s.story->messages[7]);
    EXPECT_FALSE(s.shown("Story/Cat1/Lv1"));
    EXPECT_TRUE(s.shown("Story/Cat1/Lv2"));
    s.h.run(3.1f);
    // find also returns hidden objects, so a null result shows that Cat2 was removed and not
    // merely switched off.
    EXPECT_EQ(s.h.find("Story/Cat2"), nullptr) << "the absorbed cat is gone";

    // Tapping the pair again is a miss at Cat1, and the tutorial does not move.
    int miss = s.shots("miss");
    // The sound counts keep adding up over the whole run, so the count is taken before the tap and
    // compared with one more after it.
    s.tap("Story/Cat1");
    EXPECT_EQ(s.shots("miss"), miss + 1);
    ASSERT_EQ(s.missMarks("Story/Cat1"), 1);
    GameObject* mark = nullptr;
    // The mark hangs under the cat as a child, and the pointer is good only until the mark's half
    // second is over. Its position has to be read before the next h.run.
    for (auto& c : s.find("Story/Cat1")->children())
        if (c->name == "StoryMiss") mark = c.get();
    EXPECT_NEAR(mark->worldPos().x, s.find("Story/Cat1")->worldPos().x, 0.01f);
    EXPECT_NEAR(mark->worldPos().y, s.find("Story/Cat1")->worldPos().y, 0.01f);
    EXPECT_EQ(mark->t.pos.z, 1.f);
    EXPECT_EQ(s.label(2)->text, s.story->messages[7]);
    s.h.run(0.6f);
    EXPECT_EQ(s.missMarks("Story/Cat1"), 0) << "the miss mark lasts half a second";
}

// A tap on the pair during typing already counts as the demo tap, although message 6 starts again
// from its first letter. That is why a plain panel tap is enough to reach step 7 later, with no
// second tap on the cats.
TEST(Story, TappingThePairWhileMessage6IsTypedRestartsItAndTheNextTapPraises) {
    StoryRun s;
    s.showThrough(5);
    s.tapPanel();  // step 6
    s.h.run(0.6f);
    ASSERT_FALSE(s.story->messageShown);
    s.tap("Story/Cat1");
    EXPECT_EQ(s.label(2)->text, s.story->messages[6]);
    EXPECT_EQ(s.label(2)->visibleChars, 0) << "message 6 starts over";
    s.h.run(30);
    EXPECT_EQ(s.story->messageIndex, 7);
    s.tapPanel();  // step 7
    EXPECT_EQ(s.shots("nice"), 1);
    EXPECT_EQ(s.label(2)->text, s.story->messages[7]);
}

TEST(Story, TheLoneCatMissesEveryTime) {
    StoryRun s;
    s.showThrough(13);
    EXPECT_FALSE(s.shown("Story/Cat3"));
    s.tapPanel();  // step 14
    ASSERT_TRUE(s.shown("Story/Cat3"));
    int miss = s.shots("miss");
    int num = s.story->messageIndex;
    // The 0.6 seconds between taps outlast the half-second mark, so each tap must leave exactly
    // one mark. With a shorter wait, marks of two taps could overlap and the count would no longer
    // be 1.
    for (int i = 1; i <= 4; ++i) {
        s.tap("Story/Cat3");
        EXPECT_EQ(s.shots("miss"), miss + i);
        EXPECT_EQ(s.missMarks("Story/Cat3"), 1) << "tap " << i;
        s.h.run(0.6f);
        EXPECT_EQ(s.missMarks("Story/Cat3"), 0);
    }
    EXPECT_EQ(s.story->messageIndex, num) << "misses do not move the tutorial";
    EXPECT_TRUE(s.shown("Story/Cat1"));
}

TEST(Story, ChineseAndKoreanMessagesStartWithTheirFontTag) {
    struct Case {
        int language;
        std::string tag;
        std::string colour;  // the colour of the wish to curse in message 3
    };
    const Case cases[] = {
        {0, "", "<color=#feffcc>"},
        {1, "", "<color=#feffcc>"},
        {2, "<font=\"chine SDF\" material=\"chine SDF-STORY\">", "<color=#ffffcc>"},
        {3, "<font=\"mini-jian-caocuyuan SDF\" material=\"mini-jian-caocuyuan SDF-story\">", "<color=#ffffcc>"},
        {4, "<font=\"kankoku SDF\" material=\"kankoku SDF-STORY\">", ""},
    };
    for (const Case& c : cases) {
        StoryRun s(c.language);
        SCOPED_TRACE("language " + std::to_string(c.language));
        // messages is counted from 1, so entry 0 is left out and the texts are 1 to 18.
        for (int i = 1; i <= 18; ++i) {
            const std::string& m = s.story->messages[(size_t)i];
            ASSERT_GT(m.size(), c.tag.size()) << "message " << i;
            EXPECT_EQ(m.substr(0, c.tag.size()), c.tag) << "message " << i;
            // The search begins just behind the leading tag, so a tag added twice is caught.
            EXPECT_EQ(m.find("<font", c.tag.size()), std::string::npos) << "message " << i;
            EXPECT_GT(visibleLength(m), 0) << "message " << i;
        }
        EXPECT_EQ(s.story->messages[19], "");
        bool coloured = s.story->messages[3].find("<color=") != std::string::npos;
        EXPECT_EQ(coloured, !c.colour.empty());
        if (!c.colour.empty()) EXPECT_NE(s.story->messages[3].find(c.colour), std::string::npos);
        EXPECT_EQ(s.label(1)->text, s.story->messages[1]) << "message 1 is typed with its tag";
    }
}

TEST(Story, EveryMessageIsCoveredByTheFontItIsDrawnIn) {
    Harness h({}, 7, true);
    for (int language = 0; language < 5; ++language) {
        const auto* texts = StoryPanel::messageTable(language);
        ASSERT_NE(texts, nullptr);
        for (size_t i = 0; i < texts->size(); ++i) {
            // The base style applies to spans that name no font themselves; a font tag in the text
            // replaces it for the spans it covers.
            text::Style base;
            base.font = "jp_font";  // the labels' own font
            // The tag is put in front of the table's text so that the parser sees it as the labels
            // get it, and each span is then checked against its own font.
            for (auto& span : text::parseRich(StoryPanel::fontTag(language) + (*texts)[i], base)) {
                if (span.newline || span.text.empty()) continue;
                std::string missing;
                // fontCovers fills in the characters it could not find, and they are printed on
                // failure. The table is counted from 0, hence i + 1 for the message number.
                EXPECT_TRUE(h.e().renderer->fontCovers(span.style.font, span.text, &missing))
                    << "language " << language << " message " << i + 1 << " [" << span.style.font << "] lacks \""
                    << missing << "\"";
            }
        }
    }
}

TEST(Story, TheFlagIsSavedBeforeTheRunOpensAndALaterLaunchSkipsTheStory) {
    std::string dir = tempDir("story");
    {
        // The inner block ends this run before the second harness opens the same directory, so the
        // later launch can know the flag only from what was stored.
        StoryRun s(1, dir);
        s.showThrough(18);
        EXPECT_FALSE(s.shown("Story/BackTr"));
        s.tapPanel();  // step 19
        EXPECT_TRUE(s.shown("Story/BackTr"));
        auto saved = s.h.e().store->committed();
        // The check must stop the test here, because operator[] on a missing key would insert a
        // default value instead of reporting the gap.
        ASSERT_TRUE(saved.count("STORY"));
        EXPECT_EQ(std::get<int>(saved["STORY"]), 1) << "saved at once";
        EXPECT_EQ(GameManager::instance()->story, 1);
        EXPECT_FALSE(s.shown("Run"));
        // Impatient taps while the curtain closes type nothing and break nothing.
        for (int i = 0; i < 15; ++i) s.tapPanel();  // a quarter of a second
        // The fifteen taps took 0.25 seconds, so this brings the time to 1.35, just short of 1.5.
        // The next 0.3 make it 1.65, when the run must be open.
        s.h.run(1.1f);
        EXPECT_FALSE(s.shown("Run"));
        EXPECT_TRUE(s.shown("Story"));
        s.h.run(0.3f);
        EXPECT_TRUE(s.shown("Run")) << "the run opens 1.5 seconds after the last message";
        EXPECT_FALSE(s.shown("Story"));
        EXPECT_FALSE(s.shown("Fade"));
    }
    Harness again(dir);
    again.load("Game");
    again.frames(2);
    EXPECT_EQ(GameManager::instance()->story, 1) << "a later launch goes straight into the run";
}

// What each card waits for: the "next" arrow shows only while a tap anywhere goes on; the card
// that waits for a tap on the demo pair points at the pair instead.
TEST(Story, EachCardShowsWhatItWaitsFor) {
    StoryRun s;
    // The three flags are, in order, the story panel's arrow, the tutorial panel's arrow and the
    // hint at the pair. The lambda looks them up anew on each call.
    auto arrows = [&] {
        return std::array<bool, 3>{s.shown("Story/Text1Panel/Next"), s.shown("Story/Tutorial/TextPanel/Next"),
                                   s.shown("Story/Tutorial/CatHint")};
    };
    using A = std::array<bool, 3>;
    // The parentheses around A{...} are needed: braces do not protect commas from the
    // preprocessor, and the macro would see too many arguments.
    EXPECT_EQ(arrows(), (A{false, false, false})) << "message 1 being typed: a tap only completes it";
    s.tapPanel();
    EXPECT_EQ(arrows(), (A{true, false, false}));
    s.showThrough(5);
    EXPECT_EQ(arrows(), (A{true, false, false}));
    s.tapPanel();  // the tutorial's first card
    // Eight seconds are enough for about eighty letters, and also for the pair to appear. The
    // assertion below confirms that typing has ended before the arrows are compared.
    s.h.run(8);
    ASSERT_TRUE(s.story->messageShown && s.story->waitingForCatTap);
    EXPECT_EQ(arrows(), (A{false, false, true})) << "fully shown, it waits for the pair only";
    s.tapPanel();
    EXPECT_EQ(s.story->messageIndex, 7) << "a tap elsewhere does not go on";
    s.tap("Story/Cat1");
    EXPECT_EQ(arrows(), (A{false, false, false})) << "the praise being typed";
    s.h.run(5);
    EXPECT_EQ(arrows(), (A{false, true, false}));
    s.showThrough(14);
    EXPECT_EQ(arrows(), (A{false, true, false})) << "the miss lesson: a tap elsewhere goes on";
    s.showThrough(18);
    s.tapPanel();  // the run opens by itself 1.5 s later
    s.h.frames(2);
    EXPECT_EQ(arrows(), (A{false, false, false}));
}

// The tutorial pictures the run as it stands when play begins: the same pictures where the run
// has them, the bar empty; and each mark rings a place the run has.
TEST(Story, TheTutorialShowsTheRunAsItLooksAndMarksItsPlaces) {
    StoryRun s;
    for (const char* part : {"ScorePlate", "TimePlate", "ModeBadge/Icon", "Bubble/Art", "Bar", "Bar/Fill"}) {
        GameObject* mine = s.find(std::string("Story/Tutorial/") + part);
        // The run is still hidden at this point, but find reaches its objects all the same, so
        // both layouts can be compared without playing through the story.
        GameObject* run = s.find(std::string("Run/Hud/") + part);
        Vec2 d = mine->worldPos() - run->worldPos();
        // Positions may differ by less than half a unit, while width, horizontal scale and sprite
        // must match exactly.
        EXPECT_LT(std::hypot(d.x, d.y), 0.5f) << part;
        EXPECT_EQ(mine->t.size.x, run->t.size.x) << part;
        EXPECT_EQ(mine->t.scale.x, run->t.scale.x) << part;
        EXPECT_EQ(mine->get<Image>()->sprite, run->get<Image>()->sprite) << part;
    }
    // The loop has already found this scale equal to the run's, so a zero here means that the
    // run's bar starts empty too.
    EXPECT_EQ(s.find("Story/Tutorial/Bar/Fill")->t.scale.x, 0) << "no full-level bonus yet";
    const std::pair<const char*, const char*> marks[] = {
        {"Maru0", "Story/Cat1/Lv1"}, {"Maru1", "Story/Tutorial/Bar"}, {"Maru2", "Story/Tutorial/ScorePlate"},
        {"Maru3", "Story/Tutorial/TimePlate"}, {"Maru4", "Story/Tutorial/Jar/Line"}};
    for (auto& [mark, place] : marks) {
        GameObject* ring = s.find(std::string("Story/") + mark + "/Ring");
        GameObject* target = s.find(place);
        Vec2 d = target->worldPos() - ring->worldPos();
        // The target's centre must lie inside the ring's box: a ring 200 wide allows less than 100
        // to either side.
        EXPECT_LT(std::fabs(d.x), ring->t.size.x / 2) << mark << " rings " << place;
        EXPECT_LT(std::fabs(d.y), ring->t.size.y / 2) << mark << " rings " << place;
        // The target's width is taken at its world scale, and the ring must exceed 95 percent of
        // it. A target 100 wide at scale 2 needs a ring wider than 190.
        EXPECT_GT(ring->t.size.x, target->t.size.x * target->worldMatrix().scaleX() * 0.95f) << mark;
    }
}
