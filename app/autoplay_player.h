// The autoplay player: plays runs headless and reports each as one JSON line.
//
// The player works like a person at the screen: each frame it looks at what is shown (which
// panels are up, the places, kinds and sizes of the pieces in the jar, the labels and buttons)
// and taps through the input layer. It never writes a game field. Everything it does is timed on
// the game clock and ordered by the scene, so the same seed gives the same runs. The screenshot
// tour (app/screenshot_tour.h) is a player that also walks every screen in every language.
#pragma once
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/screen_view.h"
#include "app/shots.h"
#include "platform/core/math.h"
#include "state/language.h"
#include "state/modes.h"

namespace gp {
class Engine;
class GameObject;
class PressTarget;
}

namespace grimpaw {

// What one run came to, as the results screen showed it.
struct RunRecord {
    int mode = 0;
    int score = 0;
    float playTime = 0;
    std::string rank;      // "S", "A", "B" or "C"
    int chains = 0;        // taps that absorbed at least one Grimpaw
    int misses = 0;        // taps that absorbed nothing
    int largestChain = 0; // most Grimpaws absorbed by one tap
};
// The run's JSON line (without the line end), the fields in the order above.
std::string toJson(const RunRecord& r);
// The rank a score earns, as the results screen shows it ("S", "A", "B" or "C").
std::string rankOf(int score);

class AutoPlayer {
public:
    struct Settings {
        int runs = 1;
        int mode = -1;            // -1 = play the mode the title shows
        std::string shotsDir;     // empty = no screenshots
        FILE* out = stdout;       // one JSON line per run; null = keep them only in records()
        double playSeconds = 900;      // seconds of play in a run after which it stops tapping
        double stallSeconds = 600;     // game seconds on one screen before it gives up (12x for a run)
        // Watch a replay instead of playing: never tap, count chains by the replayed presses
        // (noteTap), and stop once the results are taken.
        bool watch = false;
    };
    explicit AutoPlayer(Settings s);
    virtual ~AutoPlayer();

    // The frame hook: looks at the screen and taps. Returns false when it is done.
    bool frame(gp::Engine& e);
    // Watching: a press about to reach the game, as the player's own taps are noted.
    void noteTap(gp::Engine& e, gp::Vec2 p);
    bool done() const { return done_; }
    int exitCode() const { return exitCode_; }
    const std::vector<RunRecord>& records() const { return records_; }
    const Shots& shots() const { return shots_; }

    using Screen = grimpaw::Screen;
    static const char* screenName(Screen s) { return grimpaw::screenName(s); }
    Screen screen(gp::Engine& e) const { return screenOf(e); }

protected:
    // What a player that does more than play (the tour) adds, at the points where it acts.
    // The title screen, once it takes taps.
    virtual void title(gp::Engine& e);
    // An overlay panel on show, after its picture and before it is closed; true when this
    // frame's action is taken (the panel stays).
    virtual bool panelStep(gp::Engine&, const char* /*panel*/) { return false; }
    // The results screen, once its figures are taken and before the return button; true when
    // this frame's action is taken.
    virtual bool resultsStep(gp::Engine&) { return false; }
    // The return button of the results has been pressed.
    virtual void returnedFromResults() {}
    // Whether the run is to be played on past its seconds of play.
    virtual bool playOn(gp::Engine&) { return false; }
    virtual void onScreenChange(gp::Engine& e, Screen from, Screen to);

    void fail(const std::string& msg);
    // Taps o where it shows (tapWhereShown) and waits the hand's gap before the next tap.
    bool tapIfHit(gp::Engine& e, gp::GameObject* o);

    Settings settings_;
    Shots shots_;
    std::vector<RunRecord> records_;
    Screen screen_ = Screen::None;
    double screenSince_ = 0;     // game time the current screen opened
    double now_ = 0;
    double nextTap_ = 0;
    // Taps on the title's mode button after which the mode asked for counts as not offered (it
    // cycles the modes; one more than there are).
    static constexpr int kModeTapsMax = kModeCount + 1;
    int modeTaps_ = 0;           // taps on the title's mode button since the title opened
    bool startTapped_ = false;
    bool strawSeen_ = false;     // this run's straw-doll stage has been pictured
    bool done_ = false;

private:
    struct Notes;
    struct Piece {
        gp::GameObject* object;
        uint64_t serial;
        int kind;      // 0..4, told apart by their pictures (the kind tags)
        gp::Vec2 pos;  // on screen
        gp::Vec2 jar;  // in the jar's own frame
        float radius;       // touch radius in the jar's frame
        bool settled;
        Notes* notes;  // what the player remembers of it (stays valid: a node of notes_)
    };
    struct Chain {
        uint64_t serial;
        int levelBefore;
        int level;
        double changedAt;
        gp::Vec2 pos;
        bool absorbing = false;  // still watched
        bool counted = false;    // seen to absorb
        bool missed = false;     // the miss mark came up at it
        int alertCount = 0;      // the number the combo alert showed
    };

    void story(gp::Engine& e);
    void run(gp::Engine& e);
    void strawDoll(gp::Engine& e);
    void results(gp::Engine& e);
    void video(gp::Engine& e);
    void closePanel(gp::Engine& e, const char* panel);
    void trackChains(gp::Engine& e);
    void finishChain(const Chain& c);
    // Looks at the pieces in the jar this frame, as the kinds' lists hold them, and brings their
    // notes (places, rest times, first sight) up to date; returns how many are shown.
    size_t look(gp::Engine& e);
    // The pieces the last look found shown, in the kinds' lists' order; their radii left out.
    const std::vector<Piece>& gather();
    // Works out the radii of the pieces gather() found.
    void measure();
    // The pieces gather() found, in the order of their serials.
    const std::vector<Piece>& sortedPieces();

    RunRecord currentRun_;
    int exitCode_ = 0;
    double playStart_ = -1;      // game time the first Grimpaw appeared in this run
    bool shotAt5s_ = false, shotAt20s_ = false;
    double curseSince_ = -1;     // game time the straw doll's curse time began
    bool recorded_ = false;      // the result of the results screen on show has been taken
    bool returned_ = false;      // the return button has been pressed
    bool demoTapped_ = false;
    // The story's messages as the player sees them: a new text on one of its message labels is
    // the next message. Pictures are taken of messages 1, 6 (the first lesson) and 16.
    int storyMessages_ = 0;
    std::map<uint64_t, std::string> storyTexts_;  // message label -> text last seen on it
    std::set<int> storyShots_;
    // What it remembers of each piece (by serial), looked up once a frame per piece: hashed,
    // never walked in order. A note's parts are there or not, each on its own.
    struct Notes {
        gp::Vec2 lastPos;         // where it was last frame
        double stillSince = 0;    // since when it has not moved
        double firstSeen = 0;     // when it was first seen
        double busyUntil = 0;     // in a chain, or being absorbed, until then
        const gp::PressTarget* press = nullptr;  // its touch area (pieces keep their components)
        bool hasLast = false, hasStill = false, hasFirst = false, hasBusy = false, hasPress = false;
    };
    std::unordered_map<uint64_t, Notes> notes_;
    size_t lastCount_ = 0;  // notes with a last place
    // What gather() and sortedPieces() fill, kept to spare the allocations.
    std::vector<Piece> found_, sorted_;
    std::vector<std::pair<uint64_t, uint32_t>> order_;  // serial, place in found_
    std::vector<gp::Affine> above_;
    // Each kind's list as look() saw it last frame, place by place, with the pieces' notes.
    // With it, its places and what they were worked out from: the stamp of the matrices above
    // it and its own position (its turn and scale do not move its place).
    struct Seen {
        gp::GameObject* object = nullptr;
        uint64_t serial = 0;
        Notes* notes = nullptr;
        uint64_t stamp = 0;
        float made[2] = {};
        gp::Vec2 worldPos, jar;
        bool shown = false;    // visible at the last look
        bool settled = false;  // at rest at the last look
        // Shown at the last look, with its notes' place as `jar` and their rest time copied here.
        // While it stays on show nothing else changes its notes (those of pieces on show are not
        // forgotten, and a piece is at one place of one list), so the look reads the copy.
        bool inStep = false;
        bool hasStill = false;
        double stillSince = 0;
    };
    std::vector<Seen> seen_[5];
    // The engine's list of each kind's tag (they live as long as the engine), looked up once
    // for the engine of tagListsOf_.
    const std::vector<gp::GameObject*>* tagLists_[5] = {};
    uint64_t tagListsOf_ = 0;
    // The matrices above the pieces as last seen to change, and their stamp (counts the changes).
    const gp::GameObject* stampParent_ = nullptr;
    std::vector<gp::Affine> stampAbove_;
    gp::Affine stampToJar_;
    uint64_t stamp_ = 1;
    // The pieces at rest and free at a look for groups, as the groups depend on them; those of
    // the last look that found no group are kept (noGroupsAtRest_), with no padding between the
    // fields, so that two lists compare as bytes.
    struct RestingPiece {
        uint64_t serial;
        int kind;
        float x, y, radius;
    };
    static_assert(sizeof(RestingPiece) == 24);
    std::vector<RestingPiece> restNow_, restNoGroups_;
    std::vector<int> kindPlaces_[5];  // a look for groups: the pieces at rest of each kind
    // The rest of a look for groups (by place in sortedPieces()), kept to spare the allocations.
    struct GroupScratch {
        std::vector<int> idx, parent, degree, groupSize, order;
        std::vector<float> groupTop;
    } scratch_;
    bool noGroupsAtRest_ = false;
    double firstSeen(uint64_t serial);  // noted as now if not seen before
    std::unordered_map<uint64_t, double> tappedSpecial_;
    std::vector<Chain> chains_;
    std::unordered_set<uint64_t> alertsSeen_;
};

}  // namespace grimpaw
