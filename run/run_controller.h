// Game_mode: the run controller on the run panel. When the panel is first shown it takes the mode
// from the manager, sets the mode's parameters and counts down; then, each frame, it runs the
// clocks, drops Grimpaws through the spawner, keeps the jar stocked, sends chain-clear cats,
// speeds up and escalates, sounds the last-seconds alarms, and ends the run by time-out or at the
// line. It also owns the run's score, play time, bonus bar and rank bubble, and hands the screen
// to the straw-doll stage in the fourth mode and takes it back.
#pragma once
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/surface.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace grimpaw {

class Time_text;

class Game_mode final : public gp::ComponentT<Game_mode> {
public:
    static constexpr const char* kTypeName = "Game_mode";

    // ---- scene data ----
    gp::GameObject* OpingFade = nullptr;         // the title's fade cover, hidden when play begins
    gp::GameObject* timeTemplate = nullptr;      // floating seconds label (template)
    gp::GameObject* ScoreAddTemplate = nullptr;  // flying score piece (template)
    gp::GameObject* TimePlice = nullptr;         // parent of the floating seconds labels
    gp::GameObject* TimeText = nullptr;
    gp::GameObject* ScoreText = nullptr;
    gp::GameObject *count_1 = nullptr, *count_2 = nullptr, *count_3 = nullptr;  // countdown numerals
    gp::GameObject* count_0 = nullptr;  // go signal
    gp::GameObject* count_4 = nullptr;  // time-up display
    gp::GameObject* count_5 = nullptr;  // display of a run ended at the line
    gp::GameObject* Mode_text = nullptr;
    gp::GameObject* Image_aut = nullptr;  // the line above the jar (carries the trigger shape)
    std::vector<gp::GameObject*> Image_aut_sub = std::vector<gp::GameObject*>(5, nullptr);
    gp::GameObject* Max_kodoku_bar = nullptr;
    gp::GameObject* scoreTable = nullptr;  // parent of the flying score pieces
    std::vector<gp::GameObject*> EndArart = std::vector<gp::GameObject*>(3, nullptr);
    gp::GameObject* BG_color = nullptr;
    gp::GameObject* Bin = nullptr;         // the jar
    gp::GameObject* BinFront = nullptr;    // the jar's walls drawn over the pieces; tinted with it
    gp::GameObject* Senri = nullptr;       // the face beside the jar
    gp::GameObject* Dokunokiri = nullptr;  // poison fog of the fourth mode
    gp::GameObject* Wara = nullptr;        // the straw-doll stage panel
    gp::GameObject* Rank = nullptr;        // the rank bubble's label

    static constexpr int Max_OBAKE = 30;

    float play_time = 0;
    float play_time_sub = 0;
    int Max_kodoku_count = 0;
    gp::AudioPlayer* audioSource = nullptr;
    gp::AudioClip Mode1Music, Mode2Music, Mode3Music, Mode4Music1, Mode4Music2, Mode4Music3;
    gp::AudioClip time_add, nyan, se_kodoku, se_arart_5_1, se_arart_5_2, cout_down, game_start, se_kodoku_;
    int mode = 0;
    int mode_conbo_bonasu = 0;
    int clea_kodoku_count = 0;
    bool all_clea = false;
    gp::GameObject* BinR = nullptr;  // the jar's rectangle, taken at the first countdown step

    // ---- run state, written only by the controller (never scene data) ----
    float time = 25;
    float count = 0;
    float count_obj = 0;
    float count_tuika = 0;
    bool start = false;
    int last_count = 0;
    int mode_kind = 3;
    float mode_time_add = 0.8f;
    int mode_add_score = 10;
    float mode_tuika = 1.5f;
    int mode_kodoku = 240;
    int clea_kodoku = 2;
    bool over = true;
    bool WaraStart = false;
    bool WaraSecond = false;
    std::vector<gp::GameObject*> tagObjects0, tagObjects1, tagObjects2, tagObjects3, tagObjects4;
    // The engine's list of each kind's tag, which lives as long as the engine (and so as long as
    // this component): looked up at the first census (the census runs every frame).
    const std::vector<gp::GameObject*>* censusLists[5] = {};
    gp::Label* scoreText = nullptr;
    gp::Label* timeText = nullptr;
    Time_text* timeTemplateText = nullptr;
    gp::Collider* Sen = nullptr;
    gp::Label* CashRank = nullptr;
    int MaxKodoku_sub = 5;

    static const gp::Surface<Game_mode> kSurface;
    void OnEnable() override;  // start-up, the first time the run panel is shown
    void Update() override;

    // Countdown.
    void Count3();
    void Count2();
    void Count1();
    void Count0();
    void CreateNewObake();

    // The line and the two endings.
    // True once the run has ended (time-out or the line): from then on no tap in the jar acts.
    bool runEnded() const { return ended_; }
    // The hand-over to the results: every score count-up still counting lands on its end
    // value, every chain still running pays what it has earned so far, and the total becomes the
    // manager's Score: the run's final score, which nothing changes afterwards (Score_UP then
    // does nothing). Returns it; a second call returns the same score.
    int SettleScore();
    void Over(int num);
    gp::Routine Count_0();
    gp::Routine Count_0_();
    gp::Routine Kodoku_taim();

    // Last-seconds alarms.
    void Endarart0();
    void Endarart1();
    void Endarart2();

    // Chain-clear cats and the line's switch.
    void C_kodoku();
    void C1();
    void Sitakesi();
    void Flag();
    void Atari_hante();

    // Score, play time and the bonus bar.
    void Score_UP(int score);
    void UpScoreText(int score);
    void Hukidashi();
    void Addtime(float time);
    void Subtime(float time);
    void MaxKodokuBar(int add);
    void MaxKodokuBar_();
    void MaxDokumusi(int level, gp::GameObject* ob);
    void Al();
    void Se_all();
    void Se_kodoku();

    // The straw-doll stage's calls.
    void WaraningyouGamen();
    void WaraningyouGamen2();
    void WaraningyouGamen3();
    void WaraningyouGamen4();
    void DokunokiriEnd();

    // Texts shown by the run, by language index 0..4 (empty for another index).
    static std::string modeName(int mode, int sub);
    static std::string startLabel(int sub);
    static std::string rankText(int score, int sub);

private:
    struct CountUp {
        gp::TweenPtr tween;
        int target;  // the Score it ends on
    };
    std::vector<CountUp> countUps_;  // the score's count-ups not yet seen finished, oldest first
    bool ended_ = false;             // the run has ended
    bool settled_ = false;           // the final score has been settled
    bool startedUp_ = false;
    void startUp();
    void shot(const gp::AudioClip& c);
    void tintJar(gp::Color c);  // the jar and its front alike
    void enterStrawDoll();
    void census();
};

}  // namespace grimpaw
