/*
 * Drives one run from the countdown to the hand-over. OnEnable loads the mode's parameters and
 * schedules the countdown; startPlay then sets playing, which lets Update advance the clock, drop
 * pieces and raise the difficulty. Pieces report back through lineTouched, addTime, addScore and
 * fullLevelReached, and a full bonus bar leads to an all-clear cat or, in mode 3, to the
 * straw-doll stage, during which Update stands still. Both endings clear playing and ask
 * GameManager for the hand-over three seconds later, and settleScore then fixes the final score.
 */
#include "run/run_controller.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/tween.h"
#include "ranking/board_name.h"
#include "ranking/score_board.h"
#include "replay/recorder.h"
#include "run/alerts.h"
#include "run/captions.h"
#include "run/mode_pictures.h"
#include "run/piece.h"
#include "run/spawner.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/number_format.h"
#include "state/rank.h"
#include "state/shared_texts.h"
#include "state/modes.h"

namespace grimpaw {

namespace {

// Starting values of a mode. startUp copies them into the controller's own fields, and the run
// changes several of those copies later, so the table is not the place to read the current values.
struct ModeParams {
    int kindCount;
    float timeFactor_;
    float dropInterval_;
    int bonusBarCapacity;
    int comboBonus;
    int clearCatLimit;
    int bonusBarGrowth;
};
// Indexed by mode, in the order in which modeName lists the names.
constexpr ModeParams kModes[kModeCount] = {
    {3, 0.8f, 1.5f, 240, 2, 2, 10},
    {4, 0.8f, 1.2f, 60, 5, 4, 5},
    {5, 1.8f, 0.8f, 20, 10, 5, 5},
    {4, 1.8f, 0.8f, 60, 10, 5, 10},
};

gp::Label* labelOf(gp::GameObject* o) { return o ? o->get<gp::Label>() : nullptr; }
// Accepts null, so optional scene objects can be passed without a check.
void show(gp::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// The run's part of the hand-over to the results (GameManager::handOver).
[[maybe_unused]] const bool kSettlesAtHandOver = [] {
    // The lambda runs during static initialisation for the sake of this assignment; the constant
    // it initialises is not read. gm.runPanel must be set by the time the hook is called.
    GameManager::settleRun = [](GameManager& gm) {
        if (auto* run = gm.runPanel->get<RunController>()) {
            gm.playTime = run->playTime;
            run->settleScore();
        }
    };
    return true;
}();

}  // namespace

// ---------------- texts ----------------

std::string RunController::modeName(int mode, int sub) {
    // Rows are modes and columns are languages, and both orders must match the numbers used as
    // indexes: modeName(2, 1) gives "Difficult".
    static constexpr std::array<LanguageRow, kModeCount> names{{
        {"普通", "Easy", "簡單", "简单", "이지"},
        {"憤怒", "Normal", "普通", "普通", "노말"},
        {"殺意", "Difficult", "困難", "困难", "하드"},
        {"怨毒", "Curse", "詛咒", "诅咒", "저주"},
    }};
    // Checked before the casts below, since a negative index would become a huge size_t.
    if (!validMode(mode) || !validLanguage(sub)) return {};
    return names[(size_t)mode][(size_t)sub];
}

std::string RunController::startLabel(int sub) {
    static constexpr LanguageRow labels{"ゲーム\nスタート", "Game\nStart", "遊戲\n開始", "游戏\n开始", "게임\n시작"};
    if (!validLanguage(sub)) return {};
    return labels[(size_t)sub];
}

std::string RunController::rankText(int score, int sub) {
    // Rows C, B, A, S (the order of Rank); the Japanese rank C has no space, as it always had.
    static constexpr std::array<LanguageRow, 4> texts{{
        {"ランクC", "Rank C", "C評價", "C评价", "순위 C"},
        {"ランク B", "Rank B", "B評價", "B评价", "순위 B"},
        {"ランク A", "Rank A", "A評價", "A评价", "순위 A"},
        {"ランク S", "Rank S", "S評價", "S评价", "순위 S"},
    }};
    if (!validLanguage(sub)) return {};
    // The rank's numeric value picks the row, so reordering either the enum or the table would
    // show the wrong rank.
    return texts[static_cast<size_t>(rankFor(score))][(size_t)sub];
}

// ---------------- scene data ----------------

const gp::Surface<RunController> RunController::kSurface{
    gp::optional("OpingFade", &RunController::titleFade),
    gp::required("timeTemplate", &RunController::secondsLabelTemplate),
    gp::required("ScoreAddTemplate", &RunController::scorePieceTemplate),
    gp::required("TimePlice", &RunController::secondsLabelColumn),
    gp::required("TimeText", &RunController::clockObject),
    gp::required("ScoreText", &RunController::scoreObject),
    gp::required("count_1", &RunController::countdownNumeral1),
    gp::required("count_2", &RunController::countdownNumeral2),
    gp::required("count_3", &RunController::countdownNumeral3),
    gp::required("count_0", &RunController::goSignal),
    gp::required("count_4", &RunController::timeUpDisplay),
    gp::required("count_5", &RunController::lineEndDisplay),
    gp::required("Mode_text", &RunController::modeText),
    gp::required("Image_aut", &RunController::line),
    gp::required("Image_aut_sub", &RunController::lineCaptions),
    gp::required("Max_kodoku_bar", &RunController::bonusBar),
    gp::required("scoreTable", &RunController::scorePieceParent),
    gp::required("EndArart", &RunController::lastSecondsAlarms),
    gp::required("BG_color", &RunController::background),
    gp::required("Bin", &RunController::jar),
    gp::optional("BinFront", &RunController::jarFront),
    gp::required("Senri", &RunController::jarFace),
    gp::required("Dokunokiri", &RunController::poisonFog),
    gp::required("Wara", &RunController::strawDollPanel),
    gp::required("Rank", &RunController::rankBubble),
    gp::field("play_time", &RunController::playTime),
    gp::field("play_time_sub", &RunController::escalationClock),
    gp::field("Max_kodoku_count", &RunController::bonusBarFill),
    gp::field("clea_kodoku_count", &RunController::clearCatsAlive),
    gp::required("Mode1Music", &RunController::mode1Music),
    gp::required("Mode2Music", &RunController::mode2Music),
    gp::required("Mode3Music", &RunController::mode3Music),
    gp::required("Mode4Music1", &RunController::mode4Music),
    gp::required("Mode4Music2", &RunController::strawDollMusic),
    gp::required("Mode4Music3", &RunController::mode4ClearedMusic),
    gp::required("time_add", &RunController::timeGainSound),
    gp::required("nyan", &RunController::meowSound),
    gp::required("se_kodoku", &RunController::clearCatTapSound),
    gp::required("se_arart_5_1", &RunController::allClearSound1),
    gp::required("se_arart_5_2", &RunController::allClearSound2),
    gp::required("cout_down", &RunController::countdownSound),
    gp::required("game_start", &RunController::startSound),
    gp::required("se_kodoku_", &RunController::clearCatsSound),
};

// Tints the jar's back and its optional front together, so the two match. White takes the tint off
// again.
void RunController::tintJar(gp::Color c) {
    for (gp::GameObject* o : {jar, jarFront})
        if (auto* img = o ? o->get<gp::Image>() : nullptr) img->color = c;
}

void RunController::playOnce(const gp::AudioClip& c) {
    if (audioSource) audioSource->PlayOneShot(c);
}

// ---------------- start-up and countdown ----------------

void RunController::OnEnable() {
    // Showing the panel again must not run the countdown and its timers a second time.
    if (startedUp_) return;
    startedUp_ = true;
    startUp();
}

void RunController::startUp() {
    GameManager* gm = GameManager::instance();
    SharedTexts* texts = SharedTexts::instance();
    int sub = gm ? gm->language : 0;
    // The run plays the score board's ticket for its mode when the game holds one, else a seed of
    // its own (an offline run); the seed, name and ticket are recorded with its replay.
    if (!Replays::get().playing()) {
        // A replay being played back skips this block, so it uses up no ticket and sets no seed or
        // identity here.
        std::string ticket;
        if (auto t = takeSeedTicket(gm ? gm->mode : 0)) {
            setNextRunSeed(t->seed);
            ticket = t->ticket;
        }
        setRunIdentity(boardName(gm ? gm->playerName : std::string()), ticket);
    }
    replayRunStarting(gm ? gm->mode : 0, sub);
    gp::E().device->runActive(true);
    gp::FontRef font = texts ? texts->font(sub) : gp::FontRef{"jp_font"};

    // These lookups are made once. Later uses check the results for null, so a missing component
    // costs its sound or text and not the run.
    audioSource = gameObject->get<gp::AudioPlayer>();
    scoreLabel = labelOf(scoreObject);
    lineTrigger = line->get<gp::Collider>();
    clockLabel = labelOf(clockObject);
    secondsLabelText = secondsLabelTemplate->get<SecondsLabel>();
    rankLabel = labelOf(rankBubble);

    // There is one caption per language; a language number outside the list shows none.
    if (sub >= 0 && sub < (int)lineCaptions.size()) show(lineCaptions[(size_t)sub], true);

    if (rankLabel && validLanguage(sub)) {
        // The bubble carries the start label during the countdown, until the addScore(0) in
        // startPlay puts the rank there.
        rankLabel->SetText(startLabel(sub));
        rankLabel->font = font;
    }
    if (auto* l = labelOf(modeText)) l->font = font;

    mode = gm ? gm->mode : 0;
    // An out-of-range mode plays with the nearest row, for example -1 with row 0, while the mode
    // field keeps the number as given.
    const ModeParams& p = kModes[std::clamp(mode, 0, kModeCount - 1)];
    kindCount = p.kindCount;
    timeFactor_ = p.timeFactor_;
    // The same for each mode, hence not in the table.
    scoreFactor_ = 10;
    dropInterval_ = p.dropInterval_;
    bonusBarCapacity = p.bonusBarCapacity;
    comboBonus = p.comboBonus;
    clearCatLimit = p.clearCatLimit;
    bonusBarGrowth = p.bonusBarGrowth;
    // Mode 3 begins with a red jar and poison fog. clearPoisonFog undoes both, but leaves the bar
    // red.
    if (mode == 3) {
        gp::Color red = gp::Color::rgba8(217, 42, 42, 255);
        tintJar(red);
        if (auto* img = bonusBar->get<gp::Image>()) img->color = red;
        show(poisonFog, true);
    }

    if (auto* l = labelOf(modeText); l && validLanguage(sub)) {
        l->SetText(modeName(mode, sub));
        l->font = font;
    }

    // Adds nothing but sets the bar's width to match its fill. It has to follow the assignment of
    // bonusBarCapacity, which is the divisor.
    fillBonusBar(0);
    show(countdownNumeral3, true);
    playOnce(countdownSound);
    gp::E().tweens->move(jarFace, {167, -72, jarFace->t.pos.z}, 0.4f)->setEase(gp::Ease::OutCubic);

    // The countdown runs on the tweening library's one-shot timer, in the tween phase of the
    // frame: runs, replays and the autoplay lines rely on those frames (see docs/architecture.md).
    gp::callLater(this, 0.8f, &RunController::countdownTwo);
    // The delays count from startUp and not from each other: the numeral changes at 0.8 and 1.8
    // seconds, play starts at 2.8, and the line gets its tag at 5.5, which is 2.7 seconds into
    // play.
    gp::callLater(this, 1.8f, &RunController::countdownOne);
    gp::callLater(this, 2.8f, &RunController::startPlay);
    gp::callLater(this, 5.5f, &RunController::tagLine);
}

void RunController::countdownTwo() {
    playOnce(countdownSound);
    show(countdownNumeral3, false);
    show(countdownNumeral2, true);
    jarRect = jar;
    gp::E().tweens->move(jar, {0, -76, jar->t.pos.z}, 0.5f);
    gp::E().tweens->scale(jar, gp::Vec3{1, 1.1f, jar->t.scale.z}, 1.f);
}

void RunController::countdownOne() {
    playOnce(countdownSound);
    show(countdownNumeral2, false);
    show(countdownNumeral1, true);
    // Started at 1.8 seconds and lasting 0.8, this brings the line into place shortly before
    // startPlay drops the first pieces at 2.8.
    gp::E().tweens->scale(line, gp::Vec3{1, 1, line->t.scale.z}, 0.8f);
    gp::E().tweens->rotate(line, {0, 0, 0}, 0.8f);
}

void RunController::startPlay() {
    show(titleFade, false);
    playOnce(startSound);
    show(goSignal, true);
    show(countdownNumeral1, false);
    // From here on Update does its work; before this it returns at once.
    playing = true;
    dropStartingPieces();
    show(goSignal, false);
    if (audioSource) {
        static constexpr gp::AudioClip RunController::*music[4] = {&RunController::mode1Music, &RunController::mode2Music,
                                                               &RunController::mode3Music, &RunController::mode4Music};
        audioSource->clip = this->*music[std::clamp(mode, 0, 3)];
        audioSource->Play();
    }
    // Adds no points and flies no pieces; it is called to replace the start label in the bubble
    // with the current rank.
    addScore(0);
}

void RunController::tagLine() {
    // GhostCat::OnContactBegin reacts to this tag alone, so pieces that meet the line before this
    // moment cannot end the run.
    line->setTag("Aut");
}

void RunController::dropStartingPieces() {
    if (!inStrawDoll)
        if (Spawner* g = Spawner::instance())
            for (int i = 0; i < kStartingPieces; ++i) g->dropPiece(kindCount);
    // Mode 0 starts without these cats. Its limit of 2 would also give sendFirstClearCats a lower
    // bound of -1.
    if (mode != 0) Invoke(&RunController::sendFirstClearCats, 3.5f);
}

// ---------------- the frame ----------------

void RunController::census() {
    auto& e = gp::E();
    // The addresses are looked up once and kept, so the census relies on the engine keeping each
    // tag's list in place and up to date.
    if (!censusLists[0]) {
        static const char* const kTags[5] = {"Obake_0", "Obake_1", "Obake_2", "Obake_3", "Obake_4"};
        for (int k = 0; k < 5; ++k) censusLists[k] = &e.FindGameObjectsWithTag(kTags[k]);
    }
    kind0Pieces = *censusLists[0];
    kind1Pieces = *censusLists[1];
    kind2Pieces = *censusLists[2];
    kind3Pieces = *censusLists[3];
    kind4Pieces = *censusLists[4];
}

void RunController::Update() {
    if (inStrawDoll || !playing) return;
    float dt = gp::E().clock.dt;
    timeLeft -= dt;
    escalationClock += dt;
    playTime += dt;
    // subtractTime can also bring the time below zero; the run then ends here, at the next Update.
    if (timeLeft < 0) {
        if (clockLabel) clockLabel->SetText("END");
        StartCoroutine(endByTimeUp());
        return;
    }
    if (clockLabel) {
        // The clock shows whole seconds: the label is written only when the shown number changes.
        char buf[24];
        // Rounded to the nearest second: 59.6 shows 60, and anything below 0.5 shows 0 while play
        // still goes on. The buffer has room for a 64-bit number with its sign.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::lround(timeLeft));
        std::string_view shown(buf, ec == std::errc() ? size_t(end - buf) : 0);
        if (clockLabel->text != shown) clockLabel->SetText(std::string(shown));
    }
    dropTimer_ += dt;
    censusTimer_ += dt;
    speedUpTimer_ += dt;

    if (dropTimer_ >= dropInterval_) {
        if (Spawner* g = Spawner::instance()) g->dropPiece(kindCount);
        // Restarts from zero and does not carry the overshoot over, so a long frame drops one
        // piece and no burst of them.
        dropTimer_ = 0;
    }

    if (censusTimer_ >= 3) {
        census();
        size_t n = kind0Pieces.size() + kind1Pieces.size() + kind2Pieces.size() + kind3Pieces.size() +
                   kind4Pieces.size();
        if (n < 20) {
            // The trigger goes off before the refill is dropped, so that the new pieces cannot end
            // the run by touching the line. armLine switches it back on 4 seconds later.
            if (lineTrigger) lineTrigger->SetEnabled(false);
            if (Spawner* g = Spawner::instance()) {
                // The larger refill applies while allClearActive is set, that is from
                // startAllClear until the endAllClear scheduled below.
                int k = allClearActive ? 35 : 15;
                for (int i = 0; i < k; ++i) g->dropPiece(kindCount);
            }
            Invoke(&RunController::sendRefillClearCats, 2.5f);
            Invoke(&RunController::endAllClear, 2.5f);
            Invoke(&RunController::armLine, 4.f);
        }
        if (n > 100) {
            int k = gp::E().random.range(1, 10);
            for (int i = 0; i < k; ++i) sendClearCat();
        }
        // In float steps of 0.1 the interval lands just below 0.3 and stays there.
        if (speedUpTimer_ >= 10 && dropInterval_ > 0.3f) {
            dropInterval_ -= 0.1f;
            speedUpTimer_ = 0;
        }
        if (escalationClock >= 220) {
            // This branch is entered again and again once the clock has passed 220. Setting
            // kindCount to 5 below makes the capacity change happen once, so the growth that
            // startAllClear adds later is kept. Mode 2 starts with five kinds and keeps its
            // capacity.
            if (kindCount == 3 || kindCount == 4) bonusBarCapacity = 20;
            kindCount = 5;
            comboBonus = 20;
            clearCatLimit = 10;
        }
    }

    // Tested from the smallest limit up, as a time below 1.5 also passes the other two tests. The
    // limits lie where the rounded clock turns to 1, 2 and 3. Time gained back above 3.5 resets
    // lastAlarm, so the alarms can sound anew.
    if (timeLeft <= 1.5f) alarmOne();
    else if (timeLeft <= 2.5f) alarmTwo();
    else if (timeLeft <= 3.5f) alarmThree();
    else lastAlarm = 0;
}

// ---------------- alarms ----------------

static void alarm(RunController& g, int number, size_t entry) {
    // Update calls this in every frame within the range; the stored number lets the sound and the
    // picture change happen once.
    if (g.lastAlarm == number) return;
    g.lastAlarm = number;
    if (g.audioSource) g.audioSource->PlayOneShot(g.countdownSound);
    for (size_t i = 0; i < g.lastSecondsAlarms.size(); ++i) show(g.lastSecondsAlarms[i], i == entry);
}
// The pictures are listed as 3, 2, 1, so number and index add up to 3.
void RunController::alarmThree() { alarm(*this, 3, 0); }
void RunController::alarmTwo() { alarm(*this, 2, 1); }
void RunController::alarmOne() { alarm(*this, 1, 2); }

// ---------------- chain-clear cats and the line ----------------

void RunController::sendClearCat() {
    if (clearCatLimit >= clearCatsAlive) {
        playOnce(clearCatsSound);
        if (Spawner* g = Spawner::instance()) g->dropChainClearCat();
    }
}

void RunController::sendFirstClearCats() {
    // With a limit of 4 the lower bound is 1, with 5 it is 2.
    int n = gp::E().random.range(clearCatLimit - 3, clearCatLimit);
    playOnce(clearCatsSound);
    for (int i = 0; i < n; ++i)
        if (clearCatLimit >= clearCatsAlive)
            if (Spawner* g = Spawner::instance()) g->dropChainClearCat();
}

void RunController::sendRefillClearCats() {
    int n = mode == 2 ? 5 : gp::E().random.range(1, 3);
    // Each try passes through the limit check in sendClearCat, so fewer than n cats may drop.
    for (int i = 0; i < n; ++i) sendClearCat();
}

void RunController::endAllClear() { allClearActive = false; }

void RunController::armLine() {
    if (lineTrigger) lineTrigger->SetEnabled(true);
}

// GhostCat sends 1 while it can still make its level-10 clear, which ends the run, and 2 once that
// is off, as during the clear itself, which merely pauses the line.
void RunController::lineTouched(int outcome) {
    if (!canEndAtLine) return;
    if (outcome == 1) {
        // Cleared before the routine starts, so a second piece touching the line cannot start the
        // same ending again.
        canEndAtLine = false;
        StartCoroutine(endAtLine());
    } else if (outcome == 2) {
        StartCoroutine(pauseLine());
    }
}

gp::Routine RunController::pauseLine() {
    if (lineTrigger) lineTrigger->SetEnabled(false);
    // A clearing piece removes itself 2 seconds after its clear began. The touch comes later than
    // that beginning, so this pause lasts until the piece is gone.
    co_await gp::Wait(2.f);
    if (lineTrigger) lineTrigger->SetEnabled(true);
}

gp::Routine RunController::endByTimeUp() {
    ended_ = true;
    gp::E().device->runActive(false);
    playOnce(startSound);
    show(timeUpDisplay, true);
    // Stops Update, which would otherwise find timeLeft below zero again and start another ending.
    playing = false;
    // Chains already running go on absorbing and paying during these three seconds; settleScore
    // collects what is still owed at the hand-over.
    co_await gp::Wait(2.f);
    co_await gp::Wait(1.f);
    if (GameManager* gm = GameManager::instance()) gm->handOverToResults();
}

gp::Routine RunController::endAtLine() {
    ended_ = true;
    gp::E().device->runActive(false);
    // Update writes this text when time runs out; this ending does not pass through there and
    // writes it itself.
    if (clockLabel) clockLabel->SetText("END");
    playOnce(startSound);
    show(lineEndDisplay, true);
    show(countdownNumeral1, false);
    show(countdownNumeral2, false);
    show(countdownNumeral3, false);
    playing = false;
    co_await gp::Wait(2.f);
    co_await gp::Wait(1.f);
    if (GameManager* gm = GameManager::instance()) gm->handOverToResults();
}

// ---------------- score, play time, bonus bar ----------------

void RunController::addScore(int score) {
    GameManager* gm = GameManager::instance();
    // Once settled the score is final, and a later payment is dropped.
    if (!gm || settled_) return;
    // The factor is applied here, not by the piece. In mode 1 a chain of three sends 3 + 5 * 3 =
    // 18, which raises the score by 180.
    int target = gm->score + score * scoreFactor_;
    // The callbacks run in later frames, when the manager or this controller may be gone, so they
    // hold Refs and test them instead of using raw pointers.
    gp::Ref<GameManager> manager(gm);
    gp::Ref<RunController> me(this);
    std::erase_if(countUps_, [](const CountUp& c) { return c.tween->isDone(); });
    gp::TweenPtr countUp = gp::E().tweens->toInt(
        [manager] {
            auto* g = manager.get();
            return g ? g->score : 0;
        },
        [manager, me](int v) {
            auto* g = manager.get();
            if (!g) return;
            g->score = v;
            if (auto* c = me.get(); c && c->scoreLabel) c->scoreLabel->SetText(withSeparators(v));
        },
        target, 0.4f);
    // The target is kept beside the tween so that settleScore can jump to the end value without
    // waiting for the count.
    countUps_.push_back({countUp, target});
    if (!inStrawDoll) {
        flyScorePieces(score);
        updateRankBubble();
    }
}

// Brings the score to its final value at once and returns it. Calling it again changes nothing.
// Each owed chain is closed by settleChain, after which runChain ends without paying a second
// time.
int RunController::settleScore() {
    GameManager* gm = GameManager::instance();
    if (!gm) return 0;
    if (settled_) return gm->score;
    // The count-ups all last as long and advance in the order they began, so the newest one is
    // the last to write Score: its end value is where Score would come to rest.
    bool counting = false;
    for (CountUp& c : countUps_)
        if (!c.tween->isDone()) {
            counting = true;
            // A count-up left alive would write its own value over the settled score in the next
            // frames.
            c.tween->kill();
        }
    // Assigns the score, so it must come before the chains' earnings are added below. A score at
    // 500 on its way to 680 becomes 680 here.
    if (counting) gm->score = countUps_.back().target;
    countUps_.clear();
    // Chains still running pay in full what they have absorbed so far.
    if (Spawner* g = Spawner::instance(); g && g->spawnArea)
        for (auto& c : g->spawnArea->children())
            if (auto* piece = c->get<GhostCat>()) gm->score += piece->settleChain() * scoreFactor_;
    settled_ = true;
    if (scoreLabel) scoreLabel->SetText(withSeparators(gm->score));
    return gm->score;
}

// Takes the score before the factor: 18 gives 8 pieces, 4 gives one, and less than 4 gives none.
// Each piece draws three random numbers from the run's generator, so a different count or order of
// draws would change seeded runs.
void RunController::flyScorePieces(int score) {
    int h = score / 2;
    auto& e = gp::E();
    for (int i = 0; i < h - 1; ++i) {
        gp::GameObject* o = e.Instantiate(scorePieceTemplate, scorePieceParent);
        float x = e.random.range(180.f, 200.f);
        float y = e.random.range(0.f, 50.f);
        o->t.pos = {x, y, 1};
        float s = e.random.range(0.4f, 0.7f);
        o->t.scale = {s, s, o->t.scale.z};
        // Shrinks to nothing in the same 2.5 seconds after which the piece is destroyed.
        e.tweens->scale(o, gp::Vec3{0, 0, o->t.scale.z}, 2.5f);
        e.Destroy(o, 2.5f);
    }
}

void RunController::updateRankBubble() {
    GameManager* gm = GameManager::instance();
    if (!gm || !rankLabel || !validLanguage(gm->language)) return;
    rankLabel->SetText(rankText(gm->score, gm->language));
}

// The floating seconds stand in a column of two places under the mode's name, clear of the
// rank bubble, the face and the jar's rim: secondsLabelColumn is the lower place, the upper one is
// kTimeLabelGap above it. A new label takes the lower free place; with both taken, the oldest
// label gives its place up at once, so the labels never pile on each other. They rise less than
// the gap in their second of life (the template's motion), so a label's place is told by its
// height.
constexpr float kTimeLabelGap = 42.f;
constexpr int kTimeLabelPlaces = 2;

static void placeTimeLabel(gp::GameObject* column, gp::GameObject* label) {
    std::array<gp::GameObject*, kTimeLabelPlaces> taken{};
    for (auto& c : column->children()) {
        gp::GameObject* o = c.get();
        // The new label is already a child of the column and must not count as taking a place; nor
        // must one that was hidden and awaits its destruction.
        if (o == label || o->destroyed() || !o->activeSelf()) continue;
        // Picks the nearest place: heights below 21 count as the lower one, 21 and above as the
        // upper one.
        int place = std::clamp((int)std::floor(o->t.pos.y / kTimeLabelGap + 0.5f), 0, kTimeLabelPlaces - 1);
        // Should two stand in one place, the one that rose more is the older.
        if (!taken[(size_t)place] || o->t.pos.y > taken[(size_t)place]->t.pos.y) taken[(size_t)place] = o;
    }
    // A place of -1 means that no free one was found.
    int place = -1, oldest = 0;
    float rise = -1;
    for (int i = 0; i < kTimeLabelPlaces; ++i) {
        if (!taken[(size_t)i]) {
            place = i;
            break;
        }
        // Height above the label's own place tells its age. With labels at 15 and 50 the rises are
        // 15 and 8, so the lower label is the older and gives way.
        float r = taken[(size_t)i]->t.pos.y - (float)i * kTimeLabelGap;
        if (r > rise) rise = r, oldest = i;
    }
    if (place < 0) {
        place = oldest;
        // Hidden first because destruction waits for the end of the frame, and the two labels
        // would overlap until then.
        taken[(size_t)place]->SetActive(false);
        gp::E().Destroy(taken[(size_t)place]);
    }
    label->t.pos = {0, (float)place * kTimeLabelGap, 1};
}

static void floatLabel(RunController& g) {
    if (!g.secondsLabelTemplate || !g.secondsLabelColumn) return;
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(g.secondsLabelTemplate, g.secondsLabelColumn);
    // Two draws for a place in a box, whose numbers the column does not use: seeded runs take the
    // same random numbers from the one generator as they always have.
    (void)e.random.range(0.f, 105.f);
    (void)e.random.range(-500.f, -445.f);
    placeTimeLabel(g.secondsLabelColumn, o);
    o->t.scale = {1, 1, o->t.scale.z};
    e.Destroy(o, 1.f);
}

void RunController::addTime(float t) {
    // In mode 0 a chain of three sends 0.9, which adds 0.72 seconds; the label is given the 0.9.
    timeLeft += timeFactor_ * t;
    playOnce(timeGainSound);
    // The text is written into the template, so this must come before floatLabel makes its copy.
    if (secondsLabelText) secondsLabelText->showGain(t);
    floatLabel(*this);
}

void RunController::subtractTime(float t) {
    timeLeft -= timeFactor_ * t;
    if (secondsLabelText) secondsLabelText->showLoss(t);
    floatLabel(*this);
}

void RunController::fillBonusBar(int add) {
    bonusBarFill += add;
    // The width stops at full even when the fill exceeds the capacity.
    float f = std::min((float)bonusBarFill / (float)bonusBarCapacity, 1.f);
    gp::E().tweens->scaleX(bonusBar, f, 1.f);
}

void RunController::shrinkBonusBar() {
    gp::E().tweens->scaleX(bonusBar, 0, 2.f);
}

void RunController::fullLevelReached(int level, gp::GameObject* piece) {
    playOnce(meowSound);
    if (RunAlerts* g = RunAlerts::instance()) g->showFullLevel(piece);
    fillBonusBar(level);
    GameManager* gm = GameManager::instance();
    // Until strawDollCleared is set, a full bar in mode 3 opens the straw-doll stage; afterwards
    // it brings the all-clear cat as in the other modes.
    if (bonusBarFill >= bonusBarCapacity && mode == 3 && gm && !gm->strawDollCleared) {
        enterStrawDoll();
        return;
    }
    if (bonusBarFill < bonusBarCapacity) return;
    playOnce(clearCatsSound);
    sendClearCat();
    Invoke(&RunController::placeAllClearCat, 1.f);
    Invoke(&RunController::armLine, 3.f);
    bonusBarFill = 0;
    // The count is zeroed at once, but the bar shrinks a second later, when the one-second fill
    // tween begun above has run its course.
    Invoke(&RunController::shrinkBonusBar, 1.f);
}

void RunController::placeAllClearCat() {
    playOnce(allClearSound1);
    if (Spawner* g = Spawner::instance()) g->dropAllClearCat();
}

void RunController::startAllClear() {
    allClearActive = true;
    if (lineTrigger) lineTrigger->SetEnabled(false);
    playOnce(allClearSound1);
    playOnce(allClearSound2);
    if (RunAlerts* g = RunAlerts::instance()) g->showAllClear();
    // Makes the next bar longer: in mode 1 the capacity goes from 60 to 65, then 70.
    bonusBarCapacity += bonusBarGrowth;
    Invoke(&RunController::armLine, 10.f);
}

void RunController::playClearCatTapSound() { playOnce(clearCatTapSound); }

// ---------------- the straw-doll stage ----------------

void RunController::enterStrawDoll() {
    // Halts the clock, the drops and the play time until resumeAfterStrawDoll. addScore still
    // counts, but leaves out the flying pieces and the rank.
    inStrawDoll = true;
    if (audioSource) audioSource->Stop();
    strawDollPanel->SetActive(true);
    // The stage starts by itself the first time it is shown; later entries restart it.
    if (strawDollSeen && restartStrawDoll) restartStrawDoll(*strawDollPanel);
    bonusBarFill = 0;
    Invoke(&RunController::shrinkBonusBar, 1.f);
}

void RunController::hideJarForStrawDoll() {
    // Hiding the jar disables its pieces: GhostCat::OnDisable finishes their absorptions and marks
    // a running chain as cut, and OnEnable pays it when the jar is shown again.
    show(jar, false);
    show(line, false);
    if (auto* s = jarFace->get<JarFace>()) s->setOpacity(200);
}

void RunController::playStrawDollMusic() {
    if (!audioSource) return;
    audioSource->clip = strawDollMusic;
    audioSource->Play();
}

void RunController::showJarAfterStrawDoll() {
    if (audioSource) audioSource->Stop();
    playOnce(startSound);
    // The line stays hidden until resumeAfterStrawDoll.
    show(jar, true);
    if (auto* s = jarFace->get<JarFace>()) s->setOpacity(100);
}

void RunController::clearPoisonFog() {
    show(poisonFog, false);
    if (auto* s = jarFace->get<JarFace>()) s->showCleared();
    if (auto* b = background->get<ModeBackground>()) b->showCleared();
    tintJar(gp::Color{1, 1, 1, 1});
}

void RunController::resumeAfterStrawDoll() {
    show(line, true);
    inStrawDoll = false;
    GameManager* gm = GameManager::instance();
    if (audioSource) {
        audioSource->clip = gm && gm->strawDollCleared ? mode4ClearedMusic : mode4Music;
        audioSource->Play();
    }
    // Tells enterStrawDoll that the next entry has to restart the stage.
    strawDollSeen = true;
}

}  // namespace grimpaw
