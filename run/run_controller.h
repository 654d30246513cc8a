// RunController: the run controller on the run panel. When the panel is first shown it takes the mode
// from the manager, sets the mode's parameters and counts down; then, each frame, it runs the
// clocks, drops Grimpaws through the spawner, keeps the jar stocked, sends chain-clear cats,
// speeds up and escalates, sounds the last-seconds alarms, and ends the run by time-out or at the
// line. It also owns the run's score, play time, bonus bar and rank bubble, and hands the screen
// to the straw-doll stage in the fourth mode and takes it back.
#pragma once
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/core/surface.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"

namespace grimpaw {

class SecondsLabel;

class RunController final : public gp::ComponentT<RunController> {
public:
    static constexpr const char* kTypeName = "Game_mode";

    // ---- scene data ----
    gp::GameObject* titleFade = nullptr;         // the title's fade cover, hidden when play begins
    gp::GameObject* secondsLabelTemplate = nullptr;      // floating seconds label (template)
    gp::GameObject* scorePieceTemplate = nullptr;  // flying score piece (template)
    gp::GameObject* secondsLabelColumn = nullptr;         // parent of the floating seconds labels
    gp::GameObject* clockObject = nullptr;
    gp::GameObject* scoreObject = nullptr;
    gp::GameObject *countdownNumeral1 = nullptr, *countdownNumeral2 = nullptr, *countdownNumeral3 = nullptr;  // countdown numerals
    gp::GameObject* goSignal = nullptr;  // go signal
    gp::GameObject* timeUpDisplay = nullptr;  // time-up display
    gp::GameObject* lineEndDisplay = nullptr;  // display of a run ended at the line
    gp::GameObject* modeText = nullptr;
    gp::GameObject* line = nullptr;  // the line above the jar (carries the trigger shape)
    std::vector<gp::GameObject*> lineCaptions = std::vector<gp::GameObject*>(5, nullptr);
    gp::GameObject* bonusBar = nullptr;
    gp::GameObject* scorePieceParent = nullptr;  // parent of the flying score pieces
    std::vector<gp::GameObject*> lastSecondsAlarms = std::vector<gp::GameObject*>(3, nullptr);
    gp::GameObject* background = nullptr;
    gp::GameObject* jar = nullptr;         // the jar
    gp::GameObject* jarFront = nullptr;    // the jar's walls drawn over the pieces; tinted with it
    gp::GameObject* jarFace = nullptr;       // the face beside the jar
    gp::GameObject* poisonFog = nullptr;  // poison fog of the fourth mode
    gp::GameObject* strawDollPanel = nullptr;        // the straw-doll stage panel
    gp::GameObject* rankBubble = nullptr;        // the rank bubble's label

    static constexpr int kStartingPieces = 30;

    float playTime = 0;
    float escalationClock = 0;
    int bonusBarFill = 0;
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip mode1Music, mode2Music, mode3Music, mode4Music, strawDollMusic, mode4ClearedMusic;
    gp::AudioClip timeGainSound, meowSound, clearCatTapSound, allClearSound1, allClearSound2, countdownSound, startSound, clearCatsSound;
    int mode = 0;
    int comboBonus = 0;
    int clearCatsAlive = 0;
    bool allClearActive = false;
    gp::GameObject* jarRect = nullptr;  // the jar's rectangle, taken at the first countdown step

    // ---- run state, written only by the controller (never scene data) ----
    float timeLeft = 25;
    bool playing = false;
    int lastAlarm = 0;
    int kindCount = 3;
    int bonusBarCapacity = 240;
    int clearCatLimit = 2;
    bool canEndAtLine = true;
    bool inStrawDoll = false;
    bool strawDollSeen = false;
    std::vector<gp::GameObject*> kind0Pieces, kind1Pieces, kind2Pieces, kind3Pieces, kind4Pieces;
    // The engine's list of each kind's tag, which lives as long as the engine (and so as long as
    // this component): looked up at the first census (the census runs every frame).
    const std::vector<gp::GameObject*>* censusLists[5] = {};
    gp::Label* scoreLabel = nullptr;
    gp::Label* clockLabel = nullptr;
    SecondsLabel* secondsLabelText = nullptr;
    gp::Collider* lineTrigger = nullptr;
    gp::Label* rankLabel = nullptr;
    int bonusBarGrowth = 5;

    static const gp::Surface<RunController> kSurface;
    void OnEnable() override;  // start-up, the first time the run panel is shown
    void Update() override;

    // Countdown.
    void countdownTwo();
    void countdownOne();
    void startPlay();
    void tagLine();
    void dropStartingPieces();

    // The line and the two endings.
    // True once the run has ended (time-out or the line): from then on no tap in the jar acts.
    bool runEnded() const { return ended_; }
    // The hand-over to the results: every score count-up still counting lands on its end
    // value, every chain still running pays what it has earned so far, and the total becomes the
    // manager's Score: the run's final score, which nothing changes afterwards (addScore then
    // does nothing). Returns it; a second call returns the same score.
    int settleScore();
    void lineTouched(int outcome);
    gp::Routine endByTimeUp();
    gp::Routine endAtLine();
    gp::Routine pauseLine();

    // Last-seconds alarms.
    void alarmThree();
    void alarmTwo();
    void alarmOne();

    // Chain-clear cats and the line's switch.
    void sendClearCat();
    void sendFirstClearCats();
    void sendRefillClearCats();
    void endAllClear();
    void armLine();

    // Score, play time and the bonus bar.
    void addScore(int score);
    void flyScorePieces(int score);
    void updateRankBubble();
    void addTime(float seconds);
    void subtractTime(float seconds);
    void fillBonusBar(int add);
    void shrinkBonusBar();
    void fullLevelReached(int level, gp::GameObject* piece);
    void placeAllClearCat();
    void startAllClear();
    void playClearCatTapSound();

    // The straw-doll stage's calls.
    void hideJarForStrawDoll();
    void playStrawDollMusic();
    void showJarAfterStrawDoll();
    void resumeAfterStrawDoll();
    void clearPoisonFog();
    // Starts the stage on `panel` again (a later entry; the first show starts it by itself). Set
    // at start-up by strawdoll/ (strawdoll_stage.cpp), which run/ may not include; constinit, so
    // no static initialiser runs before it and undoes the setting.
    using RestartStrawDoll = void (*)(gp::GameObject& panel);
    static constinit inline RestartStrawDoll restartStrawDoll = nullptr;

    // Texts shown by the run, by language index 0..4 (empty for another index).
    static std::string modeName(int mode, int sub);
    static std::string startLabel(int sub);
    static std::string rankText(int score, int sub);

private:
    // The run's clocks and its pace, which only the controller reads.
    float dropTimer_ = 0;
    float censusTimer_ = 0;
    float speedUpTimer_ = 0;
    float timeFactor_ = 0.8f;
    int scoreFactor_ = 10;
    float dropInterval_ = 1.5f;
    struct CountUp {
        gp::TweenPtr tween;
        int target;  // the Score it ends on
    };
    std::vector<CountUp> countUps_;  // the score's count-ups not yet seen finished, oldest first
    bool ended_ = false;             // the run has ended
    bool settled_ = false;           // the final score has been settled
    bool startedUp_ = false;
    void startUp();
    void playOnce(const gp::AudioClip& c);
    void tintJar(gp::Color c);  // the jar and its front alike
    void enterStrawDoll();
    void census();
};

}  // namespace grimpaw
