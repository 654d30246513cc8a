// The straw-doll stage, played headless on the real main scene: a mode-3 run whose bonus bar
// fills hands the screen to the stage; taps on the doll drive nails; the clock fails an attempt;
// the 250th nail, counted over the attempts, clears it; both endings hand the run back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "harness.h"
#include "platform/core/audio.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"
#include "strawdoll/strawdoll_parts.h"
#include "strawdoll/strawdoll_stage.h"

using namespace gp;
using namespace gp::test;
using namespace grimpaw;

namespace {

constexpr float kFloor = -335.f + 27.f;  // centre of a first-size Grimpaw resting on the jar's floor

// A mode-3 run started from the title, in play, with the stage one full bar away.
struct Stage {
    Harness h;
    GameManager* gm = nullptr;
    RunController* run = nullptr;
    StrawDollStage* w = nullptr;
    double t0 = 0;  // when the current attempt started

    explicit Stage(int language = 0, bool draw = false) : h(std::string{}, 7, draw) {
        if (draw) h.e().setDrawEnabled(false);  // drawn only for screenshots
        h.launchGame(language, 3);
        gm = GameManager::instance();
        GameObject* panel = h.startRun();
        run = panel->get<RunController>();
        w = h.find("Run/Wara")->get<StrawDollStage>();
        h.run(3.2f);  // play has begun
    }

    // Fills the bar as a player does: with the bar ten short, a chain of two Grimpaws of a kind
    // that does not fall in mode 3 (levels 2 and 8) reaches level 10. Returns when the stage has
    // started its attempt.
    void enter() {
        for (auto& c : h.find("Run/Bin/CatPlice")->children()) h.e().Destroy(c.get());
        h.frames(1);
        run->fillBonusBar(run->bonusBarCapacity - 10 - run->bonusBarFill);
        GhostCat* a = piece(4, 2, 0);
        piece(4, 8, 54);
        h.frames(3);
        h.tap(a->gameObject);
        for (int i = 0; i < 180 && !run->inStrawDoll; ++i) h.frames(1);
        ASSERT_TRUE(run->inStrawDoll) << "the full bar opens the stage";
        // The first show starts the attempt by itself (in the next frame); later entries call
        // startAttempt at once.
        for (int i = 0; i < 5 && !w->started(); ++i) h.frames(1);
        t0 = h.e().clock.time;
    }
    GhostCat* piece(int kind, int level, float x) {
        Spawner::instance()->dropPiece(kind + 1);
        GameObject* o = h.find("Run/Bin/CatPlice")->children().back().get();
        GhostCat* g = o->get<GhostCat>();
        g->setKind(kind);
        g->level = level;
        g->showLevel();
        o->t.pos = {x, kFloor, 0};
        return g;
    }
    // Steps frames until `s` seconds after the attempt started.
    void until(double s) {
        while (h.e().clock.time < t0 + s - 1e-6) h.frames(1);
    }
    void tapDoll(Vec2 p) {
        h.e().input->tapAt(p);
        h.frames(1);
    }
    // Taps `n` nails, one a frame, spread over the doll's body.
    void nails(int n) {
        for (int i = 0; i < n; ++i) tapDoll({(float)(i % 7) * 20 - 60, (float)(i % 11) * 30 - 150});
    }
    GameObject* find(const std::string& p) {
        GameObject* o = h.find(p);
        EXPECT_NE(o, nullptr) << p;
        return o;
    }
    std::string text(const std::string& p) { return find(p)->get<Label>()->text; }
    bool shown(const std::string& p) { return find(p)->activeInHierarchy(); }
    int shots(const std::string& clip) { return h.e().audio->shots(clip); }
    int music(const std::string& clip) { return h.e().audio->musicStarts[clip]; }
    size_t children(const std::string& p, const std::string& name = {}) {
        size_t n = 0;
        for (auto& c : find(p)->children())
            if (name.empty() || c->name == name) ++n;
        return n;
    }
};

}  // namespace

// The opening: the jar goes, eyes flash, splashes and the title card of the language, then the
// displays and the doll come in and taps count; each nail lands where the finger was.
TEST(StrawDoll, AFullBarOpensTheStageAndTapsDriveNailsWhereTheFingerIs) {
    Stage s(1);
    s.enter();
    EXPECT_TRUE(s.shown("Run/Wara"));
    EXPECT_EQ(s.shots("feel"), 1);
    EXPECT_EQ(s.text("Run/Wara/NailBox/Caption"), "Nails");
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Caption"), "Curse time");
    EXPECT_EQ(s.find("Run/Wara/NailBox/Caption")->get<Label>()->font.name, "jp_font");

    s.until(0.6);
    EXPECT_FALSE(s.shown("Run/Bin")) << "the jar is put away";
    EXPECT_TRUE(s.shown("Run/Wara/Eye1"));
    EXPECT_TRUE(s.shown("Run/Wara/Eye2"));
    EXPECT_EQ(s.shots("se_arart_5_2"), 1);
    s.until(2.0);
    EXPECT_NEAR(s.find("Run/Bin")->t.pos.x, -800.f, 1.f);

    s.until(3.4);
    EXPECT_EQ(s.shots("kati"), 4) << "three splashes and the card";
    EXPECT_TRUE(s.shown("Run/Wara/Card1")) << "the English opening card";
    for (int slot : {0, 2, 3, 8}) EXPECT_FALSE(s.shown("Run/Wara/Card" + std::to_string(slot)));
    EXPECT_EQ(plainText(s.text("Run/Wara/Card1/Text")), "Hour of the Ox\nNail the straw doll!");

    // Taps during the opening count for nothing.
    s.until(4.6);
    int score = s.gm->score;
    s.tapDoll({0, 0});
    s.w->tapDoll();
    EXPECT_EQ(s.w->nailCount, 0);
    EXPECT_EQ(s.children("Run/Wara/Doll"), 0u);

    s.until(4.85);
    EXPECT_TRUE(s.w->cursing);
    EXPECT_EQ(s.shots("bon"), 1);
    EXPECT_EQ(s.music("music_mode4_2"), 1);
    EXPECT_TRUE(s.shown("Run/Wara/TimeBox"));
    EXPECT_TRUE(s.shown("Run/Wara/NailBox"));
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Value"), "16");
    s.until(5.4);
    EXPECT_FALSE(s.shown("Run/Wara/Card1"));
    EXPECT_FALSE(s.shown("Run/Wara/Splash0"));
    EXPECT_NEAR(s.find("Run/Wara/Doll")->t.scale.x, 1.f, 1e-4f);
    EXPECT_EQ(s.gm->score, score) << "nothing scored yet";

    // Three nails, half a second apart: each is worth 100 and throws two curse words and one
    // short hit effect; the doll flashes and then rests one step redder.
    const Vec2 at[3] = {{-40, 120}, {55, -30}, {10, -200}};
    for (int i = 0; i < 3; ++i) {
        s.tapDoll(at[i]);
        GameObject* nail = s.w->nails.back();
        EXPECT_EQ(nail->parent(), s.find("Run/Wara/Doll"));
        EXPECT_NEAR(nail->worldPos().x, at[i].x, 1e-3f);
        EXPECT_NEAR(nail->worldPos().y, at[i].y, 1e-3f);
        EXPECT_EQ(s.children("Run/Wara/Words"), 2u * (i + 1));
        EXPECT_EQ(s.children("Run/Wara", "WaraHit"), 1u);
        EXPECT_EQ(s.find("Run/Wara/Doll")->get<Image>()->color, Color::rgba8(200, 80, 80, 200));
        s.h.run(0.5f);
        EXPECT_EQ(s.children("Run/Wara", "WaraHit"), 0u) << "the hit effect lasts half a second";
        EXPECT_EQ(s.gm->score, score + 100 * (i + 1));
        EXPECT_EQ(s.text("Run/Wara/NailBox/Value"), std::to_string(i + 1));
    }
    EXPECT_EQ(s.find("Run/Wara/Doll")->get<Image>()->color, (Color{1, 252 / 255.f, 252 / 255.f, 1}));
    EXPECT_EQ(s.shots("kugi1") + s.shots("kugi2"), 3);
    EXPECT_EQ(s.shots("kugi3"), 0) << "the third nail sound is never drawn";
    std::string word = s.find("Run/Wara/Words")->children().back()->get<Label>()->text;
    EXPECT_NE(std::find(CurseWord::words().begin(), CurseWord::words().end(), word), CurseWord::words().end());

    // A hundred nails leave the doll at (1, 155/255, 155/255, 1).
    s.nails(97);
    s.h.run(0.2f);
    EXPECT_EQ(s.w->nailCount, 100);
    EXPECT_EQ(s.find("Run/Wara/Doll")->get<Image>()->color, (Color{1, 155 / 255.f, 155 / 255.f, 1}));
}

// The clock runs out: the failure ending shows the card of the language, hands the run back at
// 3.0 s, and pulls the nails; the count carries over, and with it the 250th nail of a later
// attempt clears the stage: the two pictures, the cleared dressing, the third music.
TEST(StrawDoll, TheClockFailsAnAttemptAndThe250thNailOverAllAttemptsClearsTheStage) {
    Stage s(0);
    s.enter();
    s.until(5.3);  // the doll has come in
    float runTime = s.run->timeLeft;
    s.nails(100);
    s.until(12.8);
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Value"), "8");
    EXPECT_FLOAT_EQ(s.run->timeLeft, runTime) << "the run's clock stands still during the stage";

    // 16 seconds of curse time from 4.8 s.
    s.until(20.78);
    EXPECT_TRUE(s.w->cursing);
    for (int i = 0; i < 10 && s.w->cursing; ++i) s.h.frames(1);
    EXPECT_NEAR(s.h.e().clock.time, s.t0 + 20.8, 0.02);
    EXPECT_FALSE(s.w->cursing);
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Value"), "END");
    double tEnd = s.h.e().clock.time;
    auto since = [&](double d) {
        while (s.h.e().clock.time < tEnd + d - 1e-6) s.h.frames(1);
    };
    EXPECT_TRUE(s.shown("Run/Bin")) << "the jar shows again as the ending starts";
    since(1.3);
    EXPECT_TRUE(s.shown("Run/Wara/Card4")) << "the Japanese failure card";
    EXPECT_EQ(plainText(s.text("Run/Wara/Card4/Text")), "呪い失敗\n丑の刻は過ぎ去った……");
    since(2.1);
    EXPECT_FALSE(s.shown("Run/Wara/Card4"));
    since(2.95);
    EXPECT_TRUE(s.run->inStrawDoll);
    runTime = s.run->timeLeft;
    EXPECT_EQ(s.children("Run/Wara/Doll"), 100u);
    since(3.02);
    EXPECT_FALSE(s.run->inStrawDoll) << "the run resumes at 3.0 s";
    EXPECT_EQ(s.music("music_mode4_1"), 2);
    EXPECT_TRUE(s.shown("Run/Wara"));
    since(3.12);
    EXPECT_FALSE(s.find("Run/Wara")->activeSelf());
    EXPECT_TRUE(s.w->nails.empty());
    s.h.frames(1);
    EXPECT_EQ(s.children("Run/Wara/Doll"), 0u) << "the nails are pulled";
    since(3.65);
    EXPECT_NEAR(s.find("Run/Bin")->t.pos.x, 0.f, 1e-3f);
    EXPECT_NEAR(s.find("Run/Bin")->t.pos.y, -76.f, 1e-3f);
    EXPECT_NEAR(s.find("Run/Bin")->t.scale.y, 1.1f, 1e-4f);
    EXPECT_EQ(s.find("Run/Bin")->t.rot, (Vec3{0, 0, 0}));
    EXPECT_LT(s.run->timeLeft, runTime) << "the run's clock runs again";
    EXPECT_EQ(s.w->nailCount, 100) << "a failure keeps the count";
    EXPECT_FALSE(s.gm->strawDollCleared);

    // The next attempt starts again from the run's entry and continues the count.
    s.enter();
    EXPECT_EQ(s.shots("feel"), 3) << "two starts and the end of the first attempt";
    EXPECT_TRUE(s.shown("Run/Wara"));
    EXPECT_FALSE(s.w->cursing);
    EXPECT_EQ(s.text("Run/Wara/NailBox/Value"), "100");
    s.until(4.85);
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Value"), "16");
    s.until(5.3);
    EXPECT_EQ(s.find("Run/Wara/Doll")->get<Image>()->color, (Color{1, 155 / 255.f, 155 / 255.f, 1}))
        << "the doll is as red as it was left";
    s.nails(149);
    EXPECT_TRUE(s.w->cursing);
    EXPECT_EQ(s.w->nailCount, 249);
    int score = s.gm->score;
    s.tapDoll({0, 60});
    double tClear = s.h.e().clock.time;
    auto after = [&](double d) {
        while (s.h.e().clock.time < tClear + d - 1e-6) s.h.frames(1);
    };
    EXPECT_FALSE(s.w->cursing);
    EXPECT_EQ(s.w->nailCount, 0);
    EXPECT_TRUE(s.gm->strawDollCleared);
    EXPECT_EQ(s.text("Run/Wara/TimeBox/Value"), "END");
    EXPECT_TRUE(s.shown("Run/Wara/Still1"));
    EXPECT_FALSE(s.shown("Run/Wara/Still2"));
    EXPECT_EQ(s.shots("usinokokuEnd1"), 1);
    EXPECT_TRUE(s.shown("Run/Bin"));
    after(2.05);
    EXPECT_TRUE(s.shown("Run/Wara/Still2"));
    EXPECT_EQ(s.shots("usinokokuEnd2"), 1);
    EXPECT_FALSE(s.shown("Run/Fog"));
    EXPECT_EQ(s.find("Run/BG")->get<Image>()->sprite.name, "bg_cleared");
    EXPECT_EQ(s.find("Run/FaceHolder/Senri")->get<Image>()->sprite.name, "senri_cleared");
    EXPECT_EQ(s.find("Run/Bin")->get<Image>()->color, Color{});
    after(3.45);
    EXPECT_TRUE(s.shown("Run/Wara"));
    after(3.55);
    EXPECT_FALSE(s.find("Run/Wara")->activeSelf());
    EXPECT_FALSE(s.find("Run/Wara/Still1")->activeSelf());
    EXPECT_FALSE(s.find("Run/Wara/Still2")->activeSelf());
    EXPECT_TRUE(s.w->nails.empty());
    EXPECT_TRUE(s.run->inStrawDoll);
    after(3.72);
    EXPECT_FALSE(s.run->inStrawDoll) << "the run resumes at 3.7 s";
    EXPECT_EQ(s.music("music_mode4_3"), 1);
    EXPECT_GT(s.gm->score, score);

    // Cleared: a full bar no longer opens the stage.
    s.run->fillBonusBar(s.run->bonusBarCapacity - 10 - s.run->bonusBarFill);
    GhostCat* a = s.piece(4, 2, 0);
    s.piece(4, 8, 54);
    s.h.frames(3);
    s.h.tap(a->gameObject);
    s.h.run(1.5f);
    EXPECT_FALSE(s.run->inStrawDoll);
    EXPECT_FALSE(s.find("Run/Wara")->activeSelf());
}

// A bar that fills again just as the run resumes after a failure, between the hand-back at
// 3.0 s and the closing at 3.1 s, opens the next attempt at once. The failed attempt's closing
// belongs to it alone: the new attempt keeps its panel, starts with the old nails pulled, plays
// to its own end and hands the run back.
TEST(StrawDoll, AFailedAttemptsClosingLeavesTheNextAttemptAlone) {
    Stage s(0);
    s.enter();
    s.until(5.3);
    s.nails(5);
    s.until(20.7);
    for (int i = 0; i < 30 && s.w->cursing; ++i) s.h.frames(1);
    ASSERT_FALSE(s.w->cursing) << "the curse time ran out";
    double tEnd = s.h.e().clock.time;
    auto since = [&](double d) {
        while (s.h.e().clock.time < tEnd + d - 1e-6) s.h.frames(1);
    };
    since(3.03);
    ASSERT_FALSE(s.run->inStrawDoll) << "the run has resumed";
    ASSERT_TRUE(s.shown("Run/Wara")) << "the closing is still to come";
    // A Grimpaw clears at level 10 into a bar ten short of full.
    s.run->fillBonusBar(s.run->bonusBarCapacity - 10 - s.run->bonusBarFill);
    s.run->fullLevelReached(10, s.piece(0, 10, 0)->gameObject);
    ASSERT_TRUE(s.run->inStrawDoll);
    s.t0 = s.h.e().clock.time;

    since(3.2);
    EXPECT_TRUE(s.shown("Run/Wara")) << "the old closing does not hide the new attempt";
    EXPECT_TRUE(s.w->nails.empty());
    s.until(5.3);  // the doll has come in
    EXPECT_TRUE(s.w->cursing);
    s.nails(1);
    EXPECT_EQ(s.w->nailCount, 6);
    EXPECT_EQ(s.children("Run/Wara/Doll"), 1u) << "only this attempt's nail";
    s.until(20.7);
    for (int i = 0; i < 30 && s.w->cursing; ++i) s.h.frames(1);
    EXPECT_FALSE(s.w->cursing);
    tEnd = s.h.e().clock.time;
    since(3.2);
    EXPECT_FALSE(s.run->inStrawDoll) << "the run is handed back";
    EXPECT_FALSE(s.find("Run/Wara")->activeSelf());
    float time = s.run->timeLeft;
    s.h.run(0.5f);
    EXPECT_LT(s.run->timeLeft, time) << "and plays on";
}

// Every text of the stage in all five languages is drawn in a font that has its glyphs. With
// GRIMPAW_SHOTS_DIR set, the opening card, play, the failure card and the success pictures are
// saved as PNG files.
TEST(StrawDoll, EveryTextHasItsGlyphsInAllLanguages) {
    const char* shots = std::getenv("GRIMPAW_SHOTS_DIR");
    if (shots) std::filesystem::create_directories(shots);
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        Stage s(language, true);
        Renderer& r = *s.h.e().renderer;
        auto covers = [&](const std::string& font, const std::string& text, const std::string& where) {
            std::string missing;
            EXPECT_TRUE(r.fontCovers(font, plainText(text), &missing))
                << where << " misses '" << missing << "' in " << font;
        };
        auto covered = [&](const Label* l, const std::string& where) { covers(l->font.name, l->text, where); };
        auto shoot = [&](const std::string& name) {
            if (!shots) return;
            s.h.e().setDrawEnabled(true);
            s.h.frames(1);
            s.h.e().setDrawEnabled(false);
            EXPECT_TRUE(r.savePNG(std::string(shots) + "/wara_" + name + "_" + std::to_string(language) + ".png"));
        };
        s.enter();
        for (const char* p : {"Run/Wara/NailBox/Caption", "Run/Wara/TimeBox/Caption"}) {
            const Label* l = s.find(p)->get<Label>();
            EXPECT_EQ(l->font.name, s.h.e().FindObjectOfType<SharedTexts>()->font(language).name);
            covered(l, p);
        }
        for (int slot = 0; slot < 10; ++slot) {
            std::string p = "Run/Wara/Card" + std::to_string(slot) + "/Text";
            const Label* l = s.find(p)->get<Label>();
            EXPECT_FALSE(l->text.empty()) << p;
            covered(l, p);
        }
        if (language == 0) {
            const Label* word = s.h.e().scenes.back()->find("#WaraMess")->get<Label>();
            for (const char* w : CurseWord::words()) covers(word->font.name, w, w);
        }
        s.until(0.9);
        shoot("eyes");
        s.until(3.6);
        shoot("opening");
        s.until(5.3);
        for (int i = 0; i < 40; ++i) {  // at a player's pace
            s.tapDoll({(float)(i % 7) * 24 - 72, (float)(i % 11) * 34 - 170});
            s.h.run(0.12f);
        }
        shoot("play");
        s.until(20.9);
        s.h.run(1.4f);
        shoot("failure");
        s.h.run(2.f);
        s.enter();
        s.until(4.85);
        s.w->nailCount = StrawDollStage::kNailsToClear - 1;
        s.tapDoll({0, 0});
        s.h.run(0.6f);
        shoot("success1");
        s.h.run(1.9f);
        shoot("success2");
        s.h.run(2.f);
        shoot("after");
    }
}
