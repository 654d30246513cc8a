// The results screen. When the results panel is first shown after the scene loads, Clear counts
// the run's score and play time up, files the score among the mode's best three (showing the
// place on a badge; a new best also goes to the online score board), ranks the run, unlocks and
// shows the rank's ending still with its title and comment in a speech bubble, and labels its
// three buttons. The buttons return to the title (now and then through a rewarded video), open the
// ranking view, or open the share card. A new best sent to the score board server has a small
// label saying what became of it there (sending, waiting for the network, being checked, listed,
// or refused and why).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace grimpaw {

class AdMob;

// The still picture of the results screen: shows the ending of the run's rank.
class Clear_sutill : public gp::ComponentT<Clear_sutill> {
public:
    static constexpr const char* kTypeName = "Clear_sutill";
    static const gp::Surface<Clear_sutill> kSurface;
    std::vector<gp::SpriteRef> sutill = std::vector<gp::SpriteRef>(4);  // 0 rank C, 1 B, 2 A, 3 S

    void Change(int n);
};

class Clear : public gp::ComponentT<Clear> {
public:
    static constexpr const char* kTypeName = "Clear";
    static const gp::Surface<Clear> kSurface;

    gp::GameObject* Game_mode_ = nullptr;  // the run panel (not used here)
    gp::GameObject* GoogleAD = nullptr;    // carries the banner (AdMob)
    AdMob* CashGoogle = nullptr;
    gp::GameObject* ModeBar = nullptr;
    gp::Label* ModeText = nullptr;
    gp::GameObject* Text_Score = nullptr;
    gp::GameObject* Text_PlayTime = nullptr;
    gp::GameObject* ScoreBar = nullptr;
    gp::GameObject* BestTable = nullptr;
    gp::Label* BestText = nullptr;
    gp::GameObject* Image = nullptr;       // carries Clear_sutill
    gp::GameObject* Hukidashi = nullptr;
    gp::Label* Text = nullptr;
    gp::Label* Come = nullptr;
    gp::Label* timeText = nullptr;
    std::vector<gp::GameObject*> btn = std::vector<gp::GameObject*>(3, nullptr);
    gp::GameObject* ThisOB = nullptr;      // not used
    gp::GameObject* Ranking = nullptr;     // the ranking view panel
    gp::Label* Share = nullptr;            // hint beside the share button
    gp::GameObject* Ads = nullptr;         // the video-ad panel
    gp::Label* BestTextTitle = nullptr;
    std::vector<gp::Label*> SystemBtn = std::vector<gp::Label*>(3, nullptr);
    gp::Label* BoardStatus = nullptr;      // what became of the new best on the score board

    // The values shown while counting up.
    int sc = 0;
    float pt = 0;

    // What the opening decided (read by tests and the autoplay report).
    int place = 0;   // 1..3 in the mode's best three, 0 = not placed
    int still = -1;  // the ending of the run's rank (run/rank.h): 0 C, 1 B, 2 A, 3 S

    void Start() override;  // the opening
    void Update() override; // the board label follows the new best's state

    void Table();
    void HukidashiGo();
    void OnMaus(int n);
    void OutMaus(int n);
    // The three buttons (0 return, 1 ranking, 2 share). Once return is pressed the screen is on
    // its way to the title (at once or through the video) and no button acts again, so a double
    // tap counts one return for the video's offer. In a build without ads the return goes
    // straight back and counts nothing.
    void Click(int n);
    void Oping();
    // The return to the title: the main scene is reloaded from its data, so every panel and
    // unsaved field starts afresh (also the pause overlay's "Back to title").
    static void ReloadMainScene();

    // A play time in seconds with one decimal ("12.3"). Scores are shown with withSeparators
    // (run/number_format.h).
    static std::string formatF1(float v);
    // The board label's text for a best in `state` (BestOnBoard::State as a number), in language
    // `sub` (0..4); `reason` follows a refusal as the board wrote it. Empty for no state.
    static std::string boardStatusText(int state, bool offline, const std::string& reason, int sub);

private:
    bool leaving_ = false;  // return has been pressed
    int boardBest_ = 0;     // the number of the best this screen handed to the board, 0 for none
    std::string boardShown_;  // the board label's text as last set
    void labels(int sub);
};

}  // namespace grimpaw
