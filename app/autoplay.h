// Headless tools that drive the real game: the autoplay player and the screenshot tour.
//
// The player works like a person at the screen: each frame it looks at what is shown (which
// panels are up, the places, kinds and sizes of the pieces in the jar, the labels and buttons)
// and taps through the input layer. It never writes a game field. Everything it does is timed on
// the game clock and ordered by the scene, so the same seed gives the same runs.
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/app.h"
#include "platform/math.h"

namespace gp {
class Engine;
class GameObject;
}

namespace grimpaw {

// What one run came to, as the results screen showed it.
struct RunRecord {
    int mode = 0;
    int score = 0;
    float play_time = 0;
    std::string rank;      // "S", "A", "B" or "C"
    int chains = 0;        // taps that absorbed at least one Grimpaw
    int misses = 0;        // taps that absorbed nothing
    int largest_chain = 0; // most Grimpaws absorbed by one tap
};
std::string toJson(const RunRecord& r);
std::string rankOf(int score);

// Saves a PNG of the screen as it is now, as DIR/<screen>_<language>.png, once per name.
class Shots {
public:
    explicit Shots(std::string dir);
    bool enabled() const { return !dir_.empty(); }
    // Draws the current state and saves it; returns false if the name was taken already or the
    // picture could not be written (the message goes to the log).
    bool take(gp::Engine& e, const std::string& screen);
    const std::vector<std::string>& saved() const { return saved_; }
    static std::string languageCode(int sub);  // "ja", "en", "zh-Hant", "zh-Hans", "ko"

private:
    std::string dir_;
    std::set<std::string> taken_;
    std::vector<std::string> saved_;
};

class AutoPlayer {
public:
    struct Settings {
        int runs = 1;
        int mode = -1;            // -1 = play the mode the title shows
        std::string shotsDir;     // empty = no screenshots
        bool tour = false;        // visit every screen in every language (the screenshot tour)
        FILE* out = stdout;       // one JSON line per run; null = keep them only in records()
        double playSeconds = 900;      // seconds of play in a run after which it stops tapping
        double stallSeconds = 600;     // game seconds on one screen before it gives up (12x for a run)
        // Watch a replay instead of playing: never tap, count chains by the replayed presses
        // (noteTap), and stop once the results are taken.
        bool watch = false;
    };
    explicit AutoPlayer(Settings s);
    ~AutoPlayer();

    // The frame hook: looks at the screen and taps. Returns false when it is done.
    bool frame(gp::Engine& e);
    // Watching: a press about to reach the game, as the player's own taps are noted.
    void noteTap(gp::Engine& e, gp::Vec2 p);
    bool done() const { return done_; }
    int exitCode() const { return exitCode_; }
    const std::vector<RunRecord>& records() const { return records_; }
    const Shots& shots() const { return shots_; }

    // The screens it tells apart.
    enum class Screen { None, Boot, Title, Menu, Settings, Gallery, Ranking, Story, Run, Straw, Results, Share, Video };
    static const char* screenName(Screen s);
    Screen screen(gp::Engine& e) const;

private:
    struct Notes;
    struct Piece {
        gp::GameObject* o;
        uint64_t serial;
        int kind;      // 0..4, told apart by their pictures (the kind tags)
        gp::Vec2 pos;  // on screen
        gp::Vec2 jar;  // in the jar's own frame
        float r;       // touch radius in the jar's frame
        bool settled;
        Notes* notes;  // what the player remembers of it (stays valid: a node of notes_)
    };
    struct Chain {
        uint64_t serial;
        int levelBefore;
        int level;
        double tappedAt, changedAt;
        gp::Vec2 pos;
        bool absorbing = false;  // still watched
        bool counted = false;    // seen to absorb
        bool missed = false;     // the miss mark came up at it
        int alertCount = 0;      // the number the combo alert showed
    };

    void fail(const std::string& msg);
    void onScreenChange(gp::Engine& e, Screen from, Screen to);
    void title(gp::Engine& e);
    void tourTitle(gp::Engine& e);
    void story(gp::Engine& e);
    void run(gp::Engine& e);
    void straw(gp::Engine& e);
    void results(gp::Engine& e);
    void video(gp::Engine& e);
    void closePanel(gp::Engine& e, const char* panel);
    bool tapIfHit(gp::Engine& e, gp::GameObject* o);
    void trackChains(gp::Engine& e);
    void finishChain(const Chain& c);
    std::vector<Piece> pieces(gp::Engine& e);

    Settings s_;
    Shots shots_;
    std::vector<RunRecord> records_;
    RunRecord cur_;
    bool done_ = false;
    int exitCode_ = 0;
    Screen screen_ = Screen::None;
    double screenSince_ = 0;     // game time the current screen opened
    double now_ = 0;
    double nextTap_ = 0;
    double playStart_ = -1;      // game time the first Grimpaw appeared in this run
    bool shot5_ = false, shot20_ = false;
    double curseSince_ = -1;     // game time the straw doll's curse time began
    bool recorded_ = false;      // the result of the results screen on show has been taken
    bool returned_ = false;      // the return button has been pressed
    int modeTaps_ = 0;
    bool startTapped_ = false;
    bool demoTapped_ = false;
    // The story's messages as the player sees them: a new text on one of its message labels is
    // the next message. Pictures are taken of messages 1, 6 (the first lesson) and 16.
    int storyMessages_ = 0;
    std::map<uint64_t, std::string> storyTexts_;  // message label -> text last seen on it
    std::set<int> storyShots_;
    // The tour's progress.
    int titleStep_ = 0;
    int languagesToured_ = 0;
    int resultsStep_ = 0;
    int rankingStep_ = 0;  // the tour's look at the own records on the ranking view
    bool switchLanguage_ = false;        // the menu on show is to move on to the next language
    int settingsToured_ = 0;             // the tour's looks at the menu's settings, one a language
    bool nextLanguageBeforeRun_ = false; // the title is to switch the language before the next run
    bool strawSeen_ = false;             // this run's straw-doll stage has been pictured
    // What it remembers of each piece (by serial), looked up once a frame per piece: hashed,
    // never walked in order. A note's parts are there or not, each on its own.
    struct Notes {
        gp::Vec2 lastPos;         // where it was last frame
        double stillSince = 0;    // since when it has not moved
        double firstSeen = 0;     // when it was first seen
        double busyUntil = 0;     // in a chain, or being absorbed, until then
        bool hasLast = false, hasStill = false, hasFirst = false, hasBusy = false;
    };
    std::unordered_map<uint64_t, Notes> notes_;
    size_t lastCount_ = 0;  // notes with a last place
    size_t piecesRoom_ = 0;  // the most pieces seen at once, to make room for them up front
    double firstSeen(uint64_t serial);  // noted as now if not seen before
    std::unordered_map<uint64_t, double> tappedSpecial_;
    std::vector<Chain> chains_;
    std::set<uint64_t> alertsSeen_;
};

// The hooks for the command line: the autoplay player (--autoplay) and the screenshot tour
// (--shots without --autoplay). Empty when neither is asked for.
std::vector<gp::FrameHook> toolHooks(const gp::AppOptions& o);
// Adjusts the options before the engine starts: autoplay and the tour play in a fresh scratch
// save folder (removed at exit) unless --data-dir names one, so they never touch the player's
// own saves and best scores, and every invocation starts from a first launch.
void prepareTools(gp::AppOptions& o);
// The exit status the tools ask for (0 when all went well).
int toolExitCode();

}  // namespace grimpaw
