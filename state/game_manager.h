// GameManager: the long-lived game state of one load of the main scene. It loads the saved state
// when the scene starts, saves each piece through its own operation (each save flushes at once),
// plays the shared sound effects, and hands a finished run over to the results screen.
#pragma once
#include <array>
#include <string>

#include "platform/ui.h"
#include "state/singleton.h"

namespace grimpaw {

class Game_mode;

class GameManager final : public gp::ComponentT<GameManager, SingletonBehaviour<GameManager>> {
public:
    static constexpr const char* kTypeName = "GameManager";
    static const gp::Surface<GameManager> kSurface;

    // Save keys.
    static constexpr const char* KEY_STORY = "STORY";
    static constexpr const char* KEY_STILL1 = "STILL1";
    static constexpr const char* KEY_STILL2 = "STILL2";
    static constexpr const char* KEY_STILL3 = "STILL3";
    static constexpr const char* KEY_STILL4 = "STILL4";
    static constexpr const char* KEY_MODE = "MODE";
    static constexpr const char* KEY_SUB = "SUB";
    static constexpr const char* KEY_STARTSUB = "STARTSUB";
    static constexpr const char* KEY_NAME = "NAME";
    static constexpr const char* KEY_ADS = "ADS";
    static constexpr std::array<const char*, 12> KEY_HIS = {"HIS11", "HIS12", "HIS13", "HIS21", "HIS22", "HIS23",
                                                            "HIS31", "HIS32", "HIS33", "HIS41", "HIS42", "HIS43"};
    static constexpr const char* kDefaultName = "No Name";

    // Scene references.
    gp::GameObject* Game_mode_ = nullptr;     // the run panel (carries Game_mode)
    gp::GameObject* Game_mode_SCS = nullptr;  // the share-card panel
    gp::GameObject* Tokuten = nullptr;        // completion-bonus button of the title
    gp::GameObject* Clear = nullptr;          // the results panel
    gp::GameObject* ModeBTN_color = nullptr;  // the title's mode button (its image colour marks the mode)

    int story = 0;
    std::array<int, 4> still{0, 0, 0, 0};  // ending flags: 0 rank C, 1 B, 2 A, 3 S
    int mode = 0;
    int sub = 0;
    std::array<int, 12> hiscore{};
    std::string play_name = kDefaultName;
    bool WaraCrear = false;
    int ads = 0;
    // The run's score. The hand-over to the results (RC) settles it into the final score, which
    // nothing changes afterwards: every reader from the results screen on sees one value.
    int Score = 0;
    float play_time = 0;

    gp::AudioClip kie, miss, Hit, se_start, kati, bon, usinokokuEnd1, usinokokuEnd2;

    void Start() override;

    // Shared sound effects, each played once over whatever plays.
    void Se_start();
    void Se();
    void Se_no();
    void Se_kati();
    void Se_bon();
    void Se_usinokoku1();
    void Se_usinokoku2();

    // Saves: each writes its keys and flushes the store at once.
    void SaveGameData_Name();
    void SaveGameData_Story();
    void SaveGameData_Still(int num);
    void SaveGameData_Mode();
    void SaveGameData_Sub();
    void SaveScore();
    void SaveGameData_Ads();

    // Files score s into the best three of the current mode; returns the place 1..3, or 0.
    int InsertBestScore(int s);

    // First-launch language detection.
    void Localise();

    // Hand-over from a finished run to the results (starts RC).
    void Ranking();
    gp::Routine RC();

    // The share card (opens its panel). Its picture is taken kSharePictureAfter seconds after it
    // opens, and it gives way to the results kShareCardSeconds after it opens unless the player
    // closed it first.
    static constexpr float kSharePictureAfter = 0.5f;  // seconds
    static constexpr float kShareCardSeconds = 1.5f;   // seconds
    void Call();
    gp::Routine Scs();


private:
    int startSub = 0;
    uint64_t shares_ = 0;  // share sequences begun in this scene load
    gp::AudioPlayer* audioSource = nullptr;
    void shot(const gp::AudioClip& c);
    void flush();
};

}  // namespace grimpaw
