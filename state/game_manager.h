// GameManager: the long-lived game state of one load of the main scene. It loads the saved state
// when the scene starts, saves each piece through its own operation (each save flushes at once),
// plays the shared sound effects, and hands a finished run over to the results screen.
#pragma once
#include <array>
#include <string>

#include "platform/core/ui.h"
#include "state/singleton.h"

namespace grimpaw {

class GameManager final : public gp::ComponentT<GameManager, SingletonBehaviour<GameManager>> {
public:
    static constexpr const char* kTypeName = "GameManager";
    static const gp::Surface<GameManager> kSurface;

    // Save keys.
    static constexpr const char* kStoryKey = "STORY";
    static constexpr const char* kEndingKey1 = "STILL1";
    static constexpr const char* kEndingKey2 = "STILL2";
    static constexpr const char* kEndingKey3 = "STILL3";
    static constexpr const char* kEndingKey4 = "STILL4";
    static constexpr const char* kModeKey = "MODE";
    static constexpr const char* kLanguageKey = "SUB";
    static constexpr const char* kLanguageDetectedKey = "STARTSUB";
    static constexpr const char* kNameKey = "NAME";
    static constexpr const char* kAdsKey = "ADS";
    static constexpr std::array<const char*, 12> kBestScoreKeys = {"HIS11", "HIS12", "HIS13", "HIS21", "HIS22", "HIS23",
                                                            "HIS31", "HIS32", "HIS33", "HIS41", "HIS42", "HIS43"};
    static constexpr const char* kDefaultName = "No Name";

    // Scene references.
    gp::GameObject* runPanel = nullptr;     // the run panel (carries the run's controller)
    gp::GameObject* shareCardPanel = nullptr;  // the share-card panel
    gp::GameObject* bonusButton = nullptr;        // completion-bonus button of the title
    gp::GameObject* resultsPanel = nullptr;          // the results panel
    gp::GameObject* modeButton = nullptr;  // the title's mode button (its image colour marks the mode)

    int story = 0;
    std::array<int, 4> endings{0, 0, 0, 0};  // ending flags: 0 rank C, 1 B, 2 A, 3 S
    int mode = 0;
    int language = 0;
    std::array<int, 12> bestScores{};
    std::string playerName = kDefaultName;
    bool strawDollCleared = false;
    int returnsSinceAd = 0;
    // The run's score. The hand-over to the results (handOver) settles it into the final score, which
    // nothing changes afterwards: every reader from the results screen on sees one value.
    int score = 0;
    float playTime = 0;

    gp::AudioClip vanishSound, miss, hitSound, startSound, clackSound, boomSound, strawDollClearedSound, strawDollEndingSound;

    void Start() override;

    // Shared sound effects, each played once over whatever plays.
    void playStartSound();
    void playVanishSound();
    void playMissSound();
    void playClackSound();
    void playBoomSound();
    void playStrawDollClearedSound();
    void playStrawDollEndingSound();

    // Saves: each writes its keys and flushes the store at once.
    void saveName();
    void saveStory();
    void saveEnding(int ending);
    void saveMode();
    void saveLanguage();
    void saveBestScores();
    void saveReturnsSinceAd();

    // Files score s into the best three of the current mode; returns the place 1..3, or 0.
    int insertBestScore(int s);

    // First-launch language detection.
    void detectLanguage();

    // Hand-over from a finished run to the results (starts handOver).
    void handOverToResults();
    gp::Routine handOver();
    // The run's part of the hand-over: settles the payouts still owed into `score` and copies the
    // play time. Set at start-up by run/ (run_controller.cpp), which state/ may not include;
    // constinit, so no static initialiser runs before it and undoes the setting.
    using SettleRun = void (*)(GameManager& gm);
    static constinit inline SettleRun settleRun = nullptr;

private:
    int languageDetected = 0;
    gp::AudioPlayer* audioSource = nullptr;
    void playOnce(const gp::AudioClip& c);
    void flush();
};

}  // namespace grimpaw
