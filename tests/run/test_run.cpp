// The run, played headless on the real main scene: countdown, clocks, drops, chains, the bonus
// bar, the special cats, the straw-doll hand-over and both endings.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "harness.h"
#include "run_play.h"
#include "app/autoplay_player.h"
#include "platform/core/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "ranking/score_board.h"
#include "results/results_screen.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "run/special_cats.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/rank.h"

using namespace gp;
using namespace gp::test;
using namespace grimpaw;

namespace {

bool alive(Harness& h, uint64_t serial) { return h.e().liveObject(serial) != nullptr; }

// Children of the run panel that are copies of `name` (the alerts).
int alerts(RunPlay& r, const std::string& name) {
    int n = 0;
    for (auto& c : r.find("Run/Alerts")->children())
        if (c->name == name && c->activeSelf()) ++n;
    return n;
}

}  // namespace

TEST(RunPhysics, GrimpawsSettleInASecondAndAHundredFillTheJarToTheLine) {
    RunPlay r(0);
    r.freeze();
    GhostCat* one = r.piece(0, 2, 0, 270);
    r.h.run(1.0f);
    EXPECT_NEAR(one->gameObject->t.pos.y, kFloor, 3.f);
    EXPECT_LT(std::fabs(one->gameObject->get<Rigidbody>()->velocity().y), 20.f);
    r.clearJar();

    // A hundred dropped as the spawner drops them, at the top of the jar.
    for (int i = 0; i < 100; ++i) {
        Spawner::instance()->dropPiece(3);
        r.h.frames(3);
    }
    r.h.run(3.f);
    float top = -1e9f;
    for (auto& c : r.spawnArea()->children()) top = std::max(top, c->t.pos.y + 27.f);
    EXPECT_NEAR(top, r.find("Run/Bin/Line")->t.pos.y, 30.f);
    for (auto& c : r.spawnArea()->children()) {  // none has passed through the jar
        EXPECT_LT(std::fabs(c->t.pos.x), 215.f);
        EXPECT_GT(c->t.pos.y, kFloor - 10.f);
    }

    // A Grimpaw grows with its level, and its shapes with it.
    GhostCat* g = r.piece(1, 2, 0, 200);
    g->gameObject->t.scale = {2.5f, 2.5f, 1};
    r.h.run(1.f);
    for (auto& c : r.spawnArea()->children())
        if (c.get() != g->gameObject && c->activeSelf()) {
            float dx = c->t.pos.x - g->gameObject->t.pos.x, dy = c->t.pos.y - g->gameObject->t.pos.y;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy), 27 * 2.5f + 27 - 6) << "a piece inside the grown one";
        }
}

TEST(RunTimeline, CountdownPlayAlarmsAndTimeOutInEveryMode) {
    struct Case {
        int mode;
        const char* music;
        const char* name;
        int kinds;
    };
    const Case cases[] = {{0, "music_mode1", "普通", 3}, {1, "music_mode2", "憤怒", 4},
                          {2, "music_mode3", "殺意", 5}, {3, "music_mode4_1", "怨毒", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RunPlay r(c.mode);
        EXPECT_TRUE(r.find("Run/Count3")->activeSelf());
        EXPECT_EQ(r.shots("cout_down"), 1);
        EXPECT_EQ(r.text("Run/Hud/Bubble/Rank"), "ゲーム\nスタート");
        EXPECT_EQ(r.text("Run/Hud/ModeBadge/ModeName"), c.name);
        EXPECT_EQ(r.find("Run/Fog")->activeSelf(), c.mode == 3);
        EXPECT_EQ(r.find("Run/Bin")->get<Image>()->color == Color::rgba8(217, 42, 42), c.mode == 3);

        r.until(1.0);
        EXPECT_TRUE(r.find("Run/Count2")->activeSelf());
        r.until(2.75);
        EXPECT_TRUE(r.find("Run/Count1")->activeSelf());
        EXPECT_FALSE(r.run->playing);
        EXPECT_EQ(r.census(), 0u);
        EXPECT_EQ(r.shots("cout_down"), 3);

        // Play begins at 2.8 s with thirty Grimpaws and the mode's music.
        r.until(2.85);
        EXPECT_TRUE(r.run->playing);
        EXPECT_EQ(r.census(), 30u);
        EXPECT_FALSE(r.find("Run/Count1")->activeSelf());
        EXPECT_FALSE(r.h.find("Fade")->activeSelf());
        EXPECT_EQ(r.h.e().audio->musicStarts[c.music], 1);
        EXPECT_EQ(r.text("Run/Hud/Bubble/Rank"), "ランクC");
        EXPECT_EQ(r.text("Run/Hud/ScorePlate/ScoreText"), "0");

        // The line reports Grimpaws only from 5.5 s; a touch before that does nothing.
        r.until(4.0);
        r.piece(0, 2, 0, 330);
        r.h.frames(3);
        EXPECT_TRUE(r.run->canEndAtLine);
        EXPECT_TRUE(r.run->playing);
        r.until(5.45);
        EXPECT_NE(r.find("Run/Bin/Line")->tag(), "Aut");
        r.until(5.55);
        EXPECT_EQ(r.find("Run/Bin/Line")->tag(), "Aut");

        // Alarms at 3.5, 2.5 and 1.5 seconds left, one tick each.
        r.until(2.8 + 21.45);
        EXPECT_EQ(r.shots("cout_down"), 3);
        const char* alarms[3] = {"Run/Hud/Alarm3", "Run/Hud/Alarm2", "Run/Hud/Alarm1"};
        for (int i = 0; i < 3; ++i) {
            r.until(2.8 + 21.55 + i);
            EXPECT_EQ(r.shots("cout_down"), 4 + i);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(r.find(alarms[k])->activeSelf(), k == i) << i << k;
        }

        // Only the mode's kinds ever fell.
        std::set<std::string> tags;
        for (auto& o : r.spawnArea()->children()) tags.insert(o->tag());
        tags.erase("Obake_clea");
        EXPECT_EQ((int)tags.size(), c.kinds);

        // Time-out 25 s after play began, the results 3 s later.
        r.until(2.8 + 24.95);
        EXPECT_TRUE(r.run->playing);
        r.until(2.8 + 25.05);
        EXPECT_FALSE(r.run->playing);
        EXPECT_EQ(r.text("Run/Hud/TimePlate/TimeText"), "END");
        EXPECT_TRUE(r.find("Run/TimeUp")->activeSelf());
        EXPECT_EQ(r.text("Run/TimeUp/Caption"), "タイムアップ！");
        EXPECT_EQ(r.shots("game_start"), 2);
        if (c.mode == 0) {
            // A Grimpaw at the line before the results: the line's display too, the results once.
            r.until(2.8 + 26);
            r.piece(0, 2, 0, 330);
            r.h.frames(3);
            EXPECT_TRUE(r.find("Run/LineEnd")->activeSelf());
            EXPECT_EQ(r.shots("game_start"), 3);
        }
        r.until(2.8 + 27.95);
        EXPECT_TRUE(r.find("Run")->activeSelf());
        r.until(2.8 + 28.05);
        EXPECT_FALSE(r.find("Run")->activeSelf());
        EXPECT_TRUE(r.h.find("Results")->activeSelf());
        EXPECT_NEAR(r.gm->playTime, 25.f, 0.02f);
        r.until(2.8 + 31);
        EXPECT_EQ(r.shots("Hit"), 1);
    }
}

// The worked example: a level-2 Grimpaw touching two of its kind, levels 2 and 3.
TEST(RunChain, TapAbsorbsTouchingNeighboursAndPaysAtTheEnd) {
    RunPlay r(0);
    r.until(0.3);
    GhostCat* g = r.piece(0, 2, 0, kFloor);
    GhostCat* a = r.piece(0, 2, -54, kFloor);
    GhostCat* b = r.piece(0, 3, 54, kFloor);
    GhostCat* other = r.piece(1, 2, 0, kFloor + 54);  // touching, but of another kind
    r.h.run(0.3f);
    EXPECT_EQ(std::set<GameObject*>(g->neighbours.begin(), g->neighbours.end()),
              (std::set<GameObject*>{a->gameObject, b->gameObject}));
    uint64_t sa = a->gameObject->serial(), sb = b->gameObject->serial();

    r.h.tap(g->gameObject);
    r.h.frames(1);
    EXPECT_EQ(g->level, 7);
    EXPECT_EQ(g->levelText->get<Label>()->text, "7");
    EXPECT_NEAR(g->gameObject->t.scale.x, 1.40f, 1e-5f);
    EXPECT_EQ(g->combo, 2);
    EXPECT_NEAR(g->timeGain, 0.6f, 1e-6f);
    EXPECT_EQ(a->level, 0);
    EXPECT_EQ(r.shots("kie"), 1);
    EXPECT_EQ(a->gameObject->find("Body")->get<Animator>()->fired, std::vector<std::string>{"Mini"});

    // Hidden 0.2 s later, destroyed at the end of that frame.
    r.h.run(0.2f);
    EXPECT_FALSE(alive(r.h, sa));
    EXPECT_FALSE(alive(r.h, sb));

    // At the next pass the list is empty: the chain pays out.
    float time0 = r.run->timeLeft;
    r.h.run(0.27f);
    EXPECT_NEAR(r.run->timeLeft, time0 + 0.8f * 0.6f, 1e-4f);
    EXPECT_EQ(r.shots("time_add"), 1);
    EXPECT_EQ(alerts(r, "AlertCombo"), 1);
    EXPECT_EQ(r.find("Run/Alerts/AlertCombo/count")->get<Label>()->text, "2");
    EXPECT_EQ(r.shots("syakin"), 1);
    EXPECT_EQ(r.text("#TimeFloat"), "<color=#ffb8d1>＋0.6sec</color>");
    r.h.run(0.45f);
    EXPECT_EQ(r.gm->score, 10 * (2 + 2 * 2));
    EXPECT_EQ(r.text("Run/Hud/ScorePlate/ScoreText"), "60");
    EXPECT_TRUE(g->gameObject->activeSelf());
    EXPECT_EQ(other->level, 2);
    r.h.run(2.2f);
    EXPECT_EQ(alerts(r, "AlertCombo"), 0);
}

TEST(RunChain, NewNeighboursDuringTheWaitAreAbsorbedInASecondWave) {
    RunPlay r(0);
    r.until(0.3);
    GhostCat* g = r.piece(2, 2, 0, kFloor);
    GhostCat* a = r.piece(2, 2, -54, kFloor);
    GhostCat* d = r.piece(2, 2, 63, kFloor);  // out of reach until the tapped one has grown
    r.h.run(0.3f);
    ASSERT_EQ(g->neighbours, std::vector<GameObject*>{a->gameObject});
    uint64_t sd = d->gameObject->serial();
    r.h.tap(g->gameObject);
    r.h.frames(1);
    EXPECT_EQ(g->level, 4);
    r.h.run(0.4f);
    EXPECT_EQ(g->neighbours, std::vector<GameObject*>{d->gameObject});
    r.h.run(0.1f);
    EXPECT_EQ(g->level, 6);
    EXPECT_EQ(r.shots("kie"), 2);
    r.h.run(0.3f);
    EXPECT_FALSE(alive(r.h, sd));
    EXPECT_EQ(r.shots("syakin"), 0) << "the chain is still running";
    r.h.run(0.2f);
    EXPECT_EQ(r.shots("syakin"), 1);
    EXPECT_EQ(g->combo, 2);
}

TEST(RunChain, ALoneTapIsAMissThatCostsTime) {
    const std::pair<int, float> cases[] = {{0, 0.8f}, {2, 1.8f}};
    for (auto [mode, cost] : cases) {
        RunPlay r(mode);
        r.until(0.3);
        GhostCat* g = r.piece(0, 2, 0, kFloor);
        r.piece(1, 2, 54, kFloor);
        r.h.run(0.3f);
        float time0 = r.run->timeLeft;
        r.h.tap(g->gameObject);
        r.h.frames(1);
        EXPECT_EQ(r.shots("miss"), 1);
        EXPECT_NEAR(r.run->timeLeft, time0 - cost, 1e-4f);
        EXPECT_EQ(alerts(r, "AlertMiss"), 1);
        GameObject* mark = r.find("Run/Alerts/AlertMiss");
        EXPECT_NEAR(mark->worldPos().x, g->gameObject->worldPos().x, 1e-3f);
        EXPECT_EQ(r.text("#TimeFloat"), "<color=#bcf6ff>－1sec</color>");
        EXPECT_EQ(g->level, 2);
        EXPECT_EQ(r.shots("time_add"), 0);
        r.h.run(0.55f);
        EXPECT_EQ(alerts(r, "AlertMiss"), 0);
    }
}

TEST(RunChain, ScoreOfAChainByModeAndAfter220Seconds) {
    struct Case {
        int mode;
        bool escalated;
        int score;
    };
    const Case cases[] = {{0, false, 60}, {1, false, 120}, {2, false, 220}, {3, false, 220}, {0, true, 420}, {2, true, 420}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.escalated);
        RunPlay r(c.mode);
        if (c.escalated) {
            r.until(2.8 + 3.1);
            r.run->bonusBarCapacity = 25;  // as after an all-clear
            r.run->escalationClock = 219.99f;
            r.h.frames(2);
            EXPECT_EQ(r.run->kindCount, 5);
            EXPECT_EQ(r.run->comboBonus, 20);
            EXPECT_EQ(r.run->clearCatLimit, 10);
            EXPECT_EQ(r.run->bonusBarCapacity, c.mode == 2 ? 25 : 20);
            r.freeze();
            r.clearJar();
        } else {
            r.until(0.3);
        }
        int score0 = r.gm->score;
        GhostCat* g = r.piece(0, 2, 0, kFloor);
        r.piece(0, 2, -54, kFloor);
        r.piece(0, 2, 54, kFloor);
        r.h.run(0.3f);
        r.h.tap(g->gameObject);
        r.h.run(1.0f);
        EXPECT_EQ(r.gm->score - score0, c.score);
    }
}

TEST(RunChain, LevelTenClearsItselfIntoTheBarAndTheLineIsIgnoredMeanwhile) {
    RunPlay r(0);
    r.until(5.6);
    r.freeze();
    r.clearJar();
    GhostCat* g = r.piece(3, 2, 0, kFloor);
    r.piece(3, 8, 54, kFloor);
    r.h.run(0.3f);
    float time0 = r.run->timeLeft;
    r.h.tap(g->gameObject);
    r.h.run(0.5f);
    // The chain's own time first, then the clear's 1.5 s.
    EXPECT_NEAR(r.run->timeLeft, time0 + 0.8f * 0.3f + 0.8f * 1.5f, 1e-4f);
    EXPECT_EQ(r.text("#TimeFloat"), "<color=#ffb8d1>＋1.5sec</color>");
    EXPECT_FALSE(g->canFullLevelClear);
    EXPECT_EQ(r.shots("nyan"), 1);
    EXPECT_EQ(alerts(r, "AlertMax"), 1);
    EXPECT_EQ(r.run->bonusBarFill, 10);
    r.h.run(1.f);
    EXPECT_NEAR(r.find("Run/Hud/Bar/Fill")->t.scale.x, 10.f / 240.f, 1e-4f);

    // Tapped again during its clear, with a neighbour of its kind: it takes no tap, so it
    // neither absorbs, pays, nor clears a second time.
    r.piece(3, 3, -54, kFloor);
    r.h.run(0.1f);
    int score = r.gm->score;
    r.h.tap(g->gameObject);
    r.h.run(0.5f);
    EXPECT_EQ(g->level, 10);
    EXPECT_EQ(r.gm->score, score);
    EXPECT_EQ(r.shots("nyan"), 1);
    EXPECT_EQ(r.run->bonusBarFill, 10);

    // At the line during its clear: the run goes on, the line is off for 2 s.
    uint64_t sg = g->gameObject->serial();
    g->gameObject->t.pos = {0, 330, 0};
    r.h.frames(2);
    EXPECT_TRUE(r.run->canEndAtLine);
    EXPECT_FALSE(r.run->lineTrigger->isEnabled());
    EXPECT_FALSE(r.find("Run/LineEnd")->activeSelf());
    // Hidden and destroyed 2 s after its clear began (0.45 s after the tap).
    r.h.run(0.25f);
    EXPECT_TRUE(alive(r.h, sg));
    r.h.run(0.1f);
    EXPECT_FALSE(alive(r.h, sg));
    r.h.run(2.f);
    EXPECT_TRUE(r.run->lineTrigger->isEnabled());
    EXPECT_EQ(alerts(r, "AlertMax"), 0);
}

// A level-12 clear in mode 2 (capacity 20) with 10 in the bar fills it: a chain-clear cat at
// once, an all-clear cat a second later; its tap clears the whole jar, itself included.
TEST(RunBonus, FullBarSendsCatsAndTheAllClearEmptiesTheJar) {
    RunPlay r(2);
    r.until(0.3);
    r.run->fillBonusBar(10);
    GhostCat* g = r.piece(0, 2, 0, kFloor);
    r.piece(0, 10, 54, kFloor);
    r.h.run(0.3f);
    r.h.tap(g->gameObject);
    r.h.run(0.5f);
    EXPECT_EQ(r.shots("nyan"), 1);
    EXPECT_EQ(r.shots("se_kodoku_"), 2);  // the full bar's, and the chain-clear cat's
    EXPECT_EQ(r.run->bonusBarFill, 0);
    EXPECT_EQ(r.run->clearCatsAlive, 1);
    EXPECT_EQ(r.h.e().FindGameObjectsWithTag("Obake_clea").size(), 1u);
    EXPECT_FALSE(r.h.find("Run/Bin/CatPlice/AllCat"));
    r.h.run(1.f);
    GameObject* all = r.h.find("Run/Bin/CatPlice/AllCat");
    ASSERT_TRUE(all);
    EXPECT_EQ(r.shots("se_arart_5_1"), 1);

    // Play on into the census (from the third second of play), so that pieces come after the
    // all-clear cat in the jar.
    r.until(2.8 + 3.2);
    std::vector<uint64_t> before;
    for (auto& c : r.spawnArea()->children()) before.push_back(c->serial());
    ASSERT_NE(before.back(), all->serial());
    int score0 = r.gm->score;
    float time0 = r.run->timeLeft;
    r.h.tap(all);
    r.h.frames(1);
    EXPECT_EQ(r.run->clearCatsAlive, 0);
    EXPECT_TRUE(r.run->allClearActive);
    EXPECT_FALSE(r.run->lineTrigger->isEnabled());
    EXPECT_EQ(r.shots("se_arart_5_1"), 2);
    EXPECT_EQ(r.shots("se_arart_5_2"), 1);
    EXPECT_EQ(alerts(r, "AlertAllClear"), 1);
    EXPECT_EQ(r.text("Run/Alerts/AlertAllClear/Caption"), "全消し！");
    EXPECT_EQ(r.run->bonusBarCapacity, 25);
    EXPECT_NEAR(r.run->timeLeft, time0 + 1.8f * 0.1f * (float)before.size(), 0.02f);  // less a frame

    // Everything collected is hidden 0.2 s later and destroyed, the cat's own removal cutting
    // nothing short; the jar is refilled with 35 at its bottom.
    r.h.run(0.25f);
    for (uint64_t s : before) EXPECT_FALSE(alive(r.h, s));
    EXPECT_GE(r.census(), 35u);
    EXPECT_LE(r.census(), 36u);  // and perhaps the single drop of that moment, low as well
    for (auto& c : r.spawnArea()->children()) EXPECT_LT(c->t.pos.y, -200.f);
    r.h.run(0.2f);
    EXPECT_EQ(r.gm->score - score0, 10 * (int)before.size());

    // 2.5 s after the refill: allClearActive ends and five chain-clear attempts follow (mode 2).
    r.h.run(2.3f);
    EXPECT_FALSE(r.run->allClearActive);
    EXPECT_EQ(r.run->clearCatsAlive, 6);
    r.h.run(1.5f);
    EXPECT_TRUE(r.run->lineTrigger->isEnabled());
    r.h.run(0.6f);
    EXPECT_EQ(alerts(r, "AlertAllClear"), 0);
}

TEST(RunBonus, ChainClearCatRemovesWhatTouchesItAndCountsEachReport) {
    RunPlay r(0);
    r.until(0.3);
    Spawner::instance()->dropChainClearCat();
    EXPECT_EQ(r.run->clearCatsAlive, 1);  // counted at its creation
    GameObject* cat = r.spawnArea()->children().back().get();
    cat->t.pos = {0, -305, 0};
    Spawner::instance()->dropChainClearCat();
    GameObject* cat2 = r.spawnArea()->children().back().get();
    cat2->t.pos = {0, -245, 0};  // resting on it
    GhostCat* a = r.piece(0, 2, -57, kFloor);
    GhostCat* b = r.piece(1, 2, 57, kFloor);
    GhostCat* far = r.piece(2, 2, 150, kFloor);
    r.h.run(0.4f);
    auto* ck = cat->get<ChainClearCat>();
    EXPECT_EQ(std::set<GameObject*>(ck->touching.begin(), ck->touching.end()),
              (std::set<GameObject*>{a->gameObject, b->gameObject, cat2}));
    std::vector<uint64_t> listed{a->gameObject->serial(), b->gameObject->serial(), cat2->serial()};
    uint64_t self = cat->serial();

    r.h.tap(cat);
    r.h.frames(1);
    EXPECT_EQ(r.shots("se_kodoku"), 1);
    EXPECT_EQ(r.run->clearCatsAlive, 1) << "the cat removed with the others is not subtracted";
    EXPECT_NEAR(r.run->timeLeft, 25 + 0.8f * 1.5f, 1e-4f);
    r.h.run(0.25f);
    for (uint64_t s : listed) EXPECT_FALSE(alive(r.h, s));
    EXPECT_TRUE(alive(r.h, self));
    EXPECT_TRUE(far->gameObject->activeSelf());
    r.h.run(0.8f);
    EXPECT_FALSE(alive(r.h, self));
    EXPECT_EQ(r.gm->score, 30);

    // An object reported twice as touching counts twice.
    Spawner::instance()->dropChainClearCat();
    auto* third = r.spawnArea()->children().back()->get<ChainClearCat>();
    third->gameObject->t.pos = {0, 0, 0};
    Contact c{far->gameObject, &far->gameObject->tag()};
    third->OnContactBegin(c);
    third->OnContactBegin(c);
    float time0 = r.run->timeLeft;
    uint64_t farSerial = far->gameObject->serial();
    r.h.tap(third->gameObject);
    r.h.run(0.5f);
    EXPECT_EQ(r.gm->score, 30 + 20);
    EXPECT_NEAR(r.run->timeLeft, time0 + 0.8f * 1.0f, 1e-4f);
    EXPECT_FALSE(alive(r.h, farSerial));  // absorbed and destroyed: read by serial, not through the freed object
}

TEST(RunScore, CountUpsInterleaveAndTheBubbleLagsOneChange) {
    RunPlay r(0);
    r.until(0.3);
    r.run->addScore(30);
    r.h.run(0.1f);
    int mid = r.gm->score;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 300);
    r.run->addScore(30);
    r.h.run(0.5f);
    EXPECT_EQ(r.gm->score, mid + 300);
    EXPECT_LT(r.gm->score, 600);

    // Flying pieces: p / 2 - 1 of them.
    const std::pair<int, int> pieces[] = {{0, 0}, {3, 0}, {4, 1}, {9, 3}};
    for (auto [p, n] : pieces) {
        r.h.run(2.6f);
        r.run->addScore(p);
        EXPECT_EQ((int)r.find("Run/ScoreTable")->children().size(), n) << p;
    }
    r.h.run(2.6f);
    EXPECT_EQ(r.find("Run/ScoreTable")->children().size(), 0u);

    // The bubble reads the score before the count-up: a crossing shows at the next change.
    r.gm->score = 4990;
    r.run->addScore(1);
    r.h.run(0.5f);
    EXPECT_EQ(r.gm->score, 5000);
    EXPECT_EQ(r.text("Run/Hud/Bubble/Rank"), "ランクC");
    r.run->addScore(0);
    EXPECT_EQ(r.text("Run/Hud/Bubble/Rank"), "ランク B");
    r.h.run(0.5f);
    r.gm->score = 1234567;
    r.run->addScore(0);
    r.h.run(0.5f);
    EXPECT_EQ(r.text("Run/Hud/ScorePlate/ScoreText"), "1,234,567");

    const std::pair<int, char> limits[] = {{20000, 'S'}, {19999, 'A'}, {10000, 'A'}, {9999, 'B'}, {5000, 'B'}, {4999, 'C'}};
    for (auto [score, rank] : limits) EXPECT_EQ(rankLetter(score), rank) << score;
}

// Scores as every screen shows them: groups of three digits parted by commas, a minus sign kept
// in front, down to the most negative number (whose magnitude has no signed type).
TEST(RunTexts, ThousandsSeparators) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
        {-1000, "-1,000"}, {-999, "-999"}, {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"}};
    for (auto [v, text] : cases) EXPECT_EQ(withSeparators(v), text) << v;
}

// One payout per chain and per special cat: a second tap on what is already paying (a Grimpaw
// whose chain runs, a chain-clear cat or an all-clear cat on their way out, a Grimpaw a cat is
// removing) acts on nothing. Each case: two taps 0.1 s apart, then what the run received.
TEST(RunChain, EachChainAndEachSpecialCatPaysOnce) {
    struct Taps {
        GameObject* first;
        GameObject* second;
    };
    struct Case {
        const char* name;
        std::function<Taps(RunPlay&)> setup;
        int score;   // points received
        float time;  // seconds received (mode 0: 0.8 per second earned)
        std::function<void(RunPlay&)> check;
    };
    const Case cases[] = {
        {"a Grimpaw whose chain runs",
         [](RunPlay& r) {
             GhostCat* g = r.piece(0, 2, 0, kFloor);
             r.piece(0, 2, -54, kFloor);
             r.piece(0, 3, 54, kFloor);
             return Taps{g->gameObject, g->gameObject};
         },
         60, 0.8f * 0.6f,
         [](RunPlay& r) {
             EXPECT_EQ(r.shots("syakin"), 1);
             EXPECT_EQ(r.shots("time_add"), 1);
         }},
        {"a chain-clear cat",
         [](RunPlay& r) {
             Spawner::instance()->dropChainClearCat();
             GameObject* cat = r.spawnArea()->children().back().get();
             cat->t.pos = {0, -305, 0};
             r.piece(0, 2, -57, kFloor);
             r.piece(1, 2, 57, kFloor);
             return Taps{cat, cat};
         },
         20, 0.8f * 1.0f,
         [](RunPlay& r) {
             EXPECT_EQ(r.run->clearCatsAlive, 0) << "one cat was alive, one is gone";
             EXPECT_EQ(r.shots("se_kodoku"), 1);
         }},
        {"an all-clear cat",
         [](RunPlay& r) {
             for (int i = 0; i < 3; ++i) r.piece(i, 2, -120.f + 120.f * (float)i, kFloor);
             Spawner::instance()->dropAllClearCat();
             return Taps{r.spawnArea()->children().back().get(), r.spawnArea()->children().back().get()};
         },
         10 * 4, 0.8f * 0.4f,
         [](RunPlay& r) {
             EXPECT_EQ(r.run->bonusBarCapacity, 240 + 10) << "the bar grows once";
             EXPECT_EQ(r.shots("se_arart_5_2"), 1);
             EXPECT_EQ(alerts(r, "AlertAllClear"), 1);
         }},
        {"a Grimpaw that a chain-clear cat is removing",
         [](RunPlay& r) {
             Spawner::instance()->dropChainClearCat();
             GameObject* cat = r.spawnArea()->children().back().get();
             cat->t.pos = {0, -305, 0};
             GhostCat* g = r.piece(2, 2, -57, kFloor);
             r.piece(2, 2, -111, kFloor);  // its neighbour, out of the cat's reach
             return Taps{cat, g->gameObject};
         },
         10, 0.8f * 0.5f,
         [](RunPlay& r) {
             auto left = r.h.e().FindGameObjectsWithTag("Obake_2");
             ASSERT_EQ(left.size(), 1u) << "the neighbour stays";
             EXPECT_EQ(left[0]->get<GhostCat>()->level, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlay r(0);
        r.until(0.3);  // in the countdown: the clock stands, nothing falls
        Taps taps = c.setup(r);
        r.h.run(0.4f);
        int score0 = r.gm->score;
        float time0 = r.run->timeLeft;
        r.h.tap(taps.first);
        r.h.run(0.1f);
        r.h.tap(taps.second);
        r.h.run(1.2f);
        EXPECT_EQ(r.gm->score - score0, c.score);
        EXPECT_NEAR(r.run->timeLeft - time0, c.time, 1e-4f);
        c.check(r);
    }
}

// A tap on a Grimpaw while a neighbour absorbs it: it absorbs that neighbour in turn (taking its
// level and leaving it at 0) and is itself removed when the neighbour's absorbing step comes;
// the neighbour stays, at level 0, and its chain pays for what it absorbed.
TEST(RunChain, ATapOnAGrimpawBeingAbsorbedLeavesItsAbsorberAtLevelZeroAndPaying) {
    RunPlay r(0);
    r.until(0.3);
    GhostCat* g = r.piece(0, 2, 0, kFloor);
    GhostCat* a = r.piece(0, 3, -54, kFloor);
    r.h.run(0.3f);
    uint64_t sg = g->gameObject->serial(), sa = a->gameObject->serial();
    float time0 = r.run->timeLeft;
    r.h.tap(g->gameObject);
    r.h.frames(1);
    ASSERT_EQ(g->level, 5);
    ASSERT_EQ(a->level, 0);
    r.h.run(0.1f);
    r.h.tap(a->gameObject);
    r.h.frames(1);
    EXPECT_EQ(a->level, 5);
    EXPECT_EQ(g->level, 0);
    r.h.run(1.f);
    EXPECT_FALSE(alive(r.h, sa)) << "the one tapped second goes as it was being absorbed";
    ASSERT_TRUE(alive(r.h, sg));
    EXPECT_TRUE(g->gameObject->activeInHierarchy());
    EXPECT_EQ(g->level, 0);
    EXPECT_TRUE(g->canFullLevelClear) << "no clear at level 0";
    EXPECT_EQ(r.gm->score, 10 * (1 + 2)) << "the first chain pays for the one it absorbed";
    EXPECT_NEAR(r.run->timeLeft, time0 + 0.8f * 0.3f, 1e-4f);
}

// One final score: a chain that pays just before the results open (its count-up still
// counting at the hand-over) and a chain still running then are both filed in full, and the
// results, the best three, the rank, the online record, the share card and the autoplay
// player's report all carry that one score. Taps after the end start nothing.
TEST(RunScore, EveryPayoutOwedAtTheEndIsInTheOneFinalScore) {
    RunPlay r(0);
    r.until(6.0);  // the line is armed
    r.freeze();    // a jar laid out by hand: no drops
    r.clearJar();
    GhostCat* g = r.piece(4, 2, -160, kFloor);  // its neighbours are level 1: it ends below 10
    r.piece(4, 1, -106, kFloor);
    GhostCat* k = r.piece(3, 2, 160, kFloor);
    r.piece(3, 2, 106, kFloor);
    GhostCat* z = r.piece(1, 2, 0, kFloor);
    r.piece(1, 2, 0, kFloor + 54);
    Spawner::instance()->dropChainClearCat();
    GameObject* cat = r.spawnArea()->children().back().get();
    cat->t.pos = {0, kFloor + 110, 0};
    r.h.frames(3);
    ASSERT_FALSE(z->neighbours.empty());
    int cats = r.run->clearCatsAlive;

    // Both chains start; passes come every 0.45 s. The run ends at the line 0.35 s later, so
    // the results open at about 3.35 s: g is fed a new neighbour after each of its first six
    // passes and pays at its seventh (3.15 s, 0.2 s before the results); k is fed for ever.
    uint64_t gSerial = g->gameObject->serial(), kSerial = k->gameObject->serial();
    double tap = r.h.e().clock.time;
    r.h.tap(g->gameObject);
    r.h.tap(k->gameObject);
    // A new neighbour beside it, towards the middle of the jar, as one rolling in would.
    auto feed = [&](GhostCat* p) {
        Vec3 at = p->gameObject->t.pos;
        float side = at.x < 0 ? 1.f : -1.f;
        r.piece(p == g ? 4 : 3, p == g ? 1 : 2, at.x + side * (27.f * p->gameObject->t.scale.x + 24.f), at.y);
    };
    // Fed 0.25 s after a pass, once the one it absorbed has gone.
    int gLevel = g->level, kLevel = k->level, gFeeds = 0, scoreAtLastFrame = 0;
    double gFeedAt = -1, kFeedAt = -1;
    bool lineTouched = false, tappedAfterEnd = false;
    GameObject* results = r.h.find("Results");
    while (!results->activeSelf()) {
        ASSERT_LT(r.h.e().clock.time, tap + 5) << "the results never opened";
        scoreAtLastFrame = r.gm->score;
        r.h.frames(1);
        double t = r.h.e().clock.time - tap;
        if (!lineTouched && t >= 0.35) {
            lineTouched = true;
            r.piece(0, 2, 0, 330);
        }
        if (!tappedAfterEnd && t >= 1.0) {
            ASSERT_TRUE(r.run->runEnded());
            tappedAfterEnd = true;
            r.h.tap(z->gameObject);
            r.h.tap(cat);
        }
        if (!r.find("Run")->activeSelf()) break;
        if (g->level != gLevel) {
            gLevel = g->level;
            if (gFeeds++ < 6) gFeedAt = t + 0.25;
        }
        if (k->level != kLevel) {
            kLevel = k->level;
            kFeedAt = t + 0.25;
        }
        if (gFeedAt >= 0 && t >= gFeedAt) {
            gFeedAt = -1;
            feed(g);
        }
        if (kFeedAt >= 0 && t >= kFeedAt) {
            kFeedAt = -1;
            feed(k);
        }
    }
    ASSERT_TRUE(results->activeSelf());
    r.h.frames(1);  // the results screen opens
    ASSERT_TRUE(alive(r.h, gSerial) && alive(r.h, kSerial));
    EXPECT_EQ(g->combo, 7);
    EXPECT_EQ(g->level, 9);
    EXPECT_FALSE(g->chainOwed()) << "g's chain had ended and paid";
    EXPECT_GE(k->combo, 7);
    const int expected = 10 * (1 + 2) * (g->combo + k->combo);
    EXPECT_LT(scoreAtLastFrame, expected) << "payouts were still owed at the hand-over";
    EXPECT_EQ(r.gm->score, expected);
    EXPECT_EQ(z->level, 2) << "a tap after the end starts no chain";
    EXPECT_EQ(r.run->clearCatsAlive, cats) << "nor does a chain-clear cat act";
    EXPECT_TRUE(alive(r.h, cat->serial()));

    // The results screen and what it filed.
    ResultsScreen& screen = *results->get<ResultsScreen>();
    EXPECT_EQ(screen.place, 1);
    EXPECT_EQ(r.gm->bestScores[0], expected);
    EXPECT_EQ(std::get<int>(r.h.e().store->committed().at("HIS11")), expected);
    EXPECT_EQ(screen.still, static_cast<int>(rankFor(expected)));
    EXPECT_EQ(r.gm->endings[(size_t)screen.still], 1);
    ASSERT_FALSE(registeredHighScores().empty());
    EXPECT_EQ(registeredHighScores().back().score, expected);

    // The share card shows it, and the results' count-up ends on it.
    screen.pressButton(2);
    r.h.frames(2);
    EXPECT_NE(r.text("Share/Card/Score").find("Score…" + withSeparators(expected) + "<"), std::string::npos);
    r.h.run(1.6f);
    ASSERT_TRUE(results->activeSelf());
    EXPECT_EQ(r.text("Results/Score"), withSeparators(expected));

    // The autoplay player reads the results as a player does; its report carries the same score.
    // (It taps the return button once it has its report; the tap is left unplayed.)
    AutoPlayer::Settings settings;
    settings.out = nullptr;
    AutoPlayer player(settings);
    for (int i = 0; i < 60 * 3 && player.records().empty(); ++i) {
        r.h.frames(1);
        player.frame(r.h.e());
    }
    ASSERT_EQ(player.records().size(), 1u);
    EXPECT_EQ(player.records()[0].score, expected);
    EXPECT_EQ(player.records()[0].rank, rankOf(expected));
    EXPECT_EQ(r.gm->score, expected) << "nothing changed it meanwhile";
}

TEST(RunClock, TimeGainedDuringAnAlarmLetsItTickAgain) {
    RunPlay r(1);
    r.until(2.8 + 23);  // 2 s left: the 3 and 2 alarms have ticked
    EXPECT_EQ(r.shots("cout_down"), 5);
    EXPECT_EQ(r.run->lastAlarm, 2);
    r.run->addTime(5);  // 0.8 x 5 = 4 s
    r.h.frames(1);
    EXPECT_EQ(r.run->lastAlarm, 0);
    EXPECT_TRUE(r.find("Run/Hud/Alarm2")->activeSelf()) << "the alarm stays until the next";
    r.until(2.8 + 23 + 6.1);
    EXPECT_FALSE(r.run->playing);
    EXPECT_EQ(r.shots("cout_down"), 8);
}

TEST(RunJar, RefillBelowTwentyAndChainClearCatsWhenOverfull) {
    RunPlay r(1);
    r.until(2.8 + 3.5);  // the first drop's chain-clear cats (mode 1) have come: one to three
    int first = r.run->clearCatsAlive;
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 3);
    // Fewer than 20 left: 15 fall from the top, the line is off for 4 s.
    for (auto& c : r.spawnArea()->children())
        if (c->tag() != "Obake_clea" && r.census() > 12) {
            c->SetActive(false);
            r.h.e().Destroy(c.get());
        }
    ASSERT_EQ(r.census(), 12u);
    r.h.frames(1);
    EXPECT_EQ(r.census(), 27u);
    EXPECT_FALSE(r.run->lineTrigger->isEnabled());
    int high = 0;
    for (auto& c : r.spawnArea()->children()) high += c->t.pos.y == 270.f;
    EXPECT_GE(high, 15);
    r.h.run(2.55f);
    EXPECT_GE(r.run->clearCatsAlive, first);  // one or two attempts, within the limit of 4
    EXPECT_LE(r.run->clearCatsAlive, 5);
    r.h.run(1.5f);
    EXPECT_TRUE(r.run->lineTrigger->isEnabled());

    // More than 100: chain-clear cats every frame until clearCatLimit + 1 are alive.
    r.run->lineTrigger->SetEnabled(false);
    for (int i = 0; i < 90; ++i) Spawner::instance()->dropPiece(r.run->kindCount);
    r.h.frames(10);
    EXPECT_EQ(r.run->clearCatsAlive, 5);
    EXPECT_EQ(r.h.e().FindGameObjectsWithTag("Obake_clea").size(), 5u);
}

TEST(RunJar, NewGrimpawsTakeTheModesKindsAndLevels) {
    RunPlay r(1);
    r.freeze();
    auto spawn = [&](int kinds) {
        Spawner::instance()->dropPiece(kinds);
        return r.spawnArea()->children().back()->get<GhostCat>();
    };
    std::set<std::string> three, five;
    for (int i = 0; i < 100; ++i) three.insert(spawn(3)->gameObject->tag());
    for (int i = 0; i < 100; ++i) five.insert(spawn(5)->gameObject->tag());
    EXPECT_EQ(three, (std::set<std::string>{"Obake_0", "Obake_1", "Obake_2"}));
    EXPECT_EQ(five.size(), 5u);
    EXPECT_EQ(spawn(3)->gameObject->t.pos.y, 270.f);
    r.run->allClearActive = true;
    EXPECT_EQ(spawn(3)->gameObject->t.pos.y, -300.f);

    struct Case {
        int mode, score;
        std::set<int> levels;
    };
    const Case cases[] = {{0, 0, {2}}, {1, 0, {3}}, {2, 0, {2}}, {3, 0, {2, 3}},
                          {1, 30000, {3}}, {1, 30001, {2}}, {1, 50001, {1}}, {3, 50001, {1}}};
    for (const Case& c : cases) {
        r.gm->mode = c.mode;
        r.gm->score = c.score;
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) seen.insert(spawn(3)->level);
        EXPECT_EQ(seen, c.levels) << c.mode << " " << c.score;
    }
}

TEST(RunEnding, AGrimpawAtTheArmedLineEndsTheRun) {
    RunPlay r(0);
    r.until(6.0);
    r.piece(4, 2, 0, 330);
    r.h.frames(2);
    EXPECT_FALSE(r.run->canEndAtLine);
    EXPECT_FALSE(r.run->playing);
    EXPECT_TRUE(r.find("Run/LineEnd")->activeSelf());
    EXPECT_EQ(r.text("Run/LineEnd/Caption"), "あふれた！");
    EXPECT_EQ(r.text("Run/Hud/TimePlate/TimeText"), "END");
    EXPECT_EQ(r.shots("game_start"), 2);
    float time = r.run->timeLeft;
    r.run->lineTouched(2);  // after the line has ended the run: nothing
    r.h.frames(1);
    EXPECT_TRUE(r.run->lineTrigger->isEnabled());
    r.h.run(1.f);
    EXPECT_EQ(r.run->timeLeft, time) << "the clock stops with the ending";
    r.h.run(1.9f);
    EXPECT_TRUE(r.find("Run")->activeSelf());
    r.h.run(0.2f);
    EXPECT_TRUE(r.h.find("Results")->activeSelf());
    EXPECT_FALSE(r.find("Run")->activeSelf());
    EXPECT_NEAR(r.gm->playTime, 6.0f - 2.8f, 0.05f);
}

// Mode 3: a full bar before the stage is cleared hands the screen to the straw-doll stage.
TEST(RunStrawDoll, AFullBarOpensTheStageAndStopsTheRun) {
    RunPlay r(3);
    r.until(3.0);
    r.clearJar();
    r.run->fillBonusBar(50);
    // Kind 4 does not fall in mode 3: nothing joins this chain.
    GhostCat* g = r.piece(4, 2, 0, kFloor);
    r.piece(4, 8, 54, kFloor);
    r.h.frames(3);
    r.h.tap(g->gameObject);
    r.h.run(0.47f);
    EXPECT_TRUE(r.run->inStrawDoll);
    EXPECT_TRUE(r.find("Run/Wara")->activeSelf());
    EXPECT_FALSE(r.run->audioSource->isPlaying());
    EXPECT_EQ(r.run->bonusBarFill, 0);
    float time = r.run->timeLeft;
    size_t n = r.census();
    r.h.run(1.5f);
    EXPECT_EQ(r.run->timeLeft, time) << "the clocks stand still during the stage";
    EXPECT_EQ(r.census() <= n, true) << "nothing is dropped";
    EXPECT_FALSE(r.h.find("Run/Bin/CatPlice/AllCat"));
    EXPECT_LT(r.find("Run/Hud/Bar/Fill")->t.scale.x, 0.9f);
}

// The stage's calls hide and show the jar; what was under way in the jar finishes properly.
TEST(RunStrawDoll, TheStagesCallsAndTheJarComingBack) {
    RunPlay r(3);
    r.until(3.0);
    r.clearJar();
    r.freeze();  // the stage has the screen
    GhostCat* g = r.piece(4, 2, 0, kFloor);
    r.piece(4, 8, 54, kFloor);
    GhostCat* h1 = r.piece(4, 3, -170, kFloor);
    GhostCat* h2 = r.piece(4, 3, -116, kFloor);
    r.h.frames(3);
    r.h.tap(g->gameObject);
    r.h.run(0.9f);                // the chain's score has counted up
    ASSERT_FALSE(g->canFullLevelClear);  // in its level-10 clear
    uint64_t sg = g->gameObject->serial(), sh2 = h2->gameObject->serial();
    float time = r.run->timeLeft;
    int score = r.gm->score;

    // A chain under way when the jar is hidden: its neighbour goes, and the chain pays out
    // when the jar comes back. The Grimpaw in its clear goes too.
    r.h.tap(h1->gameObject);
    r.h.frames(1);
    ASSERT_EQ(h1->level, 6);
    r.run->lineTrigger->SetEnabled(false);  // the line is off (as after a refill) when the jar goes
    r.run->hideJarForStrawDoll();
    r.h.frames(1);
    r.run->armLine();  // and switched on while hidden
    EXPECT_FALSE(r.find("Run/Bin")->activeSelf());
    EXPECT_FALSE(r.find("Run/Bin/Line")->activeSelf());
    EXPECT_EQ(r.find("Run/FaceHolder/Senri")->get<Image>()->color, Color::rgba8(255, 255, 255, 200));
    EXPECT_FALSE(alive(r.h, sh2));
    EXPECT_FALSE(alive(r.h, sg));
    r.run->playStrawDollMusic();
    EXPECT_EQ(r.h.e().audio->musicStarts["music_mode4_2"], 1);
    r.run->showJarAfterStrawDoll();
    r.h.run(0.5f);
    EXPECT_TRUE(r.find("Run/Bin")->activeSelf());
    EXPECT_EQ(r.find("Run/FaceHolder/Senri")->get<Image>()->color.a8(), 100);
    EXPECT_FALSE(r.run->audioSource->isPlaying());
    EXPECT_NEAR(r.run->timeLeft, time + 1.8f * 0.3f, 1e-4f);
    EXPECT_EQ(r.gm->score, score + 10 * (1 + 10));
    EXPECT_TRUE(h1->gameObject->activeInHierarchy());

    // A cleared stage changes the dressing; play resumes with the third music.
    r.gm->strawDollCleared = true;
    r.run->clearPoisonFog();
    EXPECT_FALSE(r.find("Run/Fog")->activeSelf());
    EXPECT_EQ(r.find("Run/FaceHolder/Senri")->get<Image>()->sprite.name, "senri_cleared");
    EXPECT_EQ(r.find("Run/BG")->get<Image>()->sprite.name, "bg_cleared");
    EXPECT_EQ(r.find("Run/Bin")->get<Image>()->color, Color{});
    r.run->resumeAfterStrawDoll();
    EXPECT_TRUE(r.find("Run/Bin/Line")->activeSelf());
    EXPECT_FALSE(r.run->inStrawDoll);
    EXPECT_TRUE(r.run->strawDollSeen);
    EXPECT_EQ(r.h.e().audio->musicStarts["music_mode4_3"], 1);
    float resumed = r.run->timeLeft;
    r.h.run(0.5f);
    EXPECT_LT(r.run->timeLeft, resumed - 0.4f);

    // Once cleared, a full bar sends the all-clear cat.
    r.run->fillBonusBar(55);
    r.run->fullLevelReached(10, h1->gameObject);
    EXPECT_FALSE(r.run->inStrawDoll);
    r.h.run(1.05f);
    EXPECT_TRUE(r.h.find("Run/Bin/CatPlice/AllCat"));

    // The line switched on while hidden reports again once shown.
    r.until(6.0);
    r.piece(4, 2, 0, 330);
    r.h.frames(2);
    EXPECT_TRUE(r.find("Run/LineEnd")->activeSelf());
}

TEST(RunDressing, PicturesFollowTheModeAndOffScreenOnesGo) {
    RunPlay r(2);
    EXPECT_EQ(r.find("Run/BG")->get<Image>()->sprite.name, "bg_mode2");
    EXPECT_EQ(r.find("Run/FaceHolder/Senri")->get<Image>()->sprite.name, "senri_mode2");
    EXPECT_EQ(r.find("Run/Hud/ModeBadge/Icon")->get<Image>()->sprite.name, "mode_icon_2");
    r.until(0.5);
    EXPECT_EQ(r.find("Run/FaceHolder/Senri")->t.pos.x, 167.f);

    // OffscreenRemoval (on the flying score piece): a picture that has been on screen goes once it
    // leaves; one never shown stays.
    GameObject* tmpl = r.h.find("#ScorePiece");
    GameObject* flying = r.h.e().Instantiate(tmpl, r.find("Run"));
    GameObject* never = r.h.e().Instantiate(tmpl, r.find("Run"));
    never->SetActive(false);
    never->t.pos.x = 900;
    uint64_t sf = flying->serial(), sn = never->serial();
    r.h.frames(2);
    EXPECT_TRUE(alive(r.h, sf));
    flying->t.pos.x = 420;
    r.h.frames(2);
    EXPECT_FALSE(alive(r.h, sf));
    EXPECT_TRUE(alive(r.h, sn));
}

// Every text the run shows has its glyphs in its font, in every language.
TEST(RunLook, EveryRunTextHasItsGlyphsInEveryLanguage) {
    for (int language = 0; language < 5; ++language) {
        RunPlay r(language % 4, language, true);
        r.until(3.5);
        GhostCat* g = r.piece(0, 2, 0, 0);
        (void)g;
        r.h.e().Instantiate(r.h.find("#AlertAllClear"), r.find("Run"));
        r.find("Run/TimeUp")->SetActive(true);
        r.find("Run/LineEnd")->SetActive(true);
        std::vector<GameObject*> stack{r.find("Run")};
        int labels = 0;
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            if (auto* l = o->get<Label>()) {
                std::string missing;
                EXPECT_TRUE(r.h.e().renderer->fontCovers(l->font.name, plainText(l->text), &missing))
                    << language << " " << o->path() << ": " << missing;
                ++labels;
            }
            for (auto& c : o->children()) stack.push_back(c.get());
        }
        EXPECT_GT(labels, 10);
    }
}
