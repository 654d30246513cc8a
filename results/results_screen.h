// The results screen. When the results panel is first shown after the scene loads, ResultsScreen counts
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

#include "platform/core/surface.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"

namespace grimpaw {

class BannerAd;

// The still picture of the results screen: shows the ending of the run's rank.
class EndingStill : public gp::ComponentT<EndingStill> {
public:
    static constexpr const char* kTypeName = "Clear_sutill";
    static const gp::Surface<EndingStill> kSurface;
    std::vector<gp::SpriteRef> stills = std::vector<gp::SpriteRef>(4);  // 0 rank C, 1 B, 2 A, 3 S

    void showEnding(int n);
};

class ResultsScreen : public gp::ComponentT<ResultsScreen> {
public:
    static constexpr const char* kTypeName = "Clear";
    static const gp::Surface<ResultsScreen> kSurface;

    gp::GameObject* bannerObject = nullptr;    // carries the banner (BannerAd)
    BannerAd* banner = nullptr;
    gp::GameObject* modeBar = nullptr;
    gp::Label* modeText = nullptr;
    gp::GameObject* scoreText = nullptr;
    gp::GameObject* playTimeText = nullptr;
    gp::GameObject* scoreBar = nullptr;
    gp::GameObject* placeBadge = nullptr;
    gp::Label* placeText = nullptr;
    gp::GameObject* stillImage = nullptr;       // carries EndingStill
    gp::GameObject* speechBubble = nullptr;
    gp::Label* rankTitle = nullptr;
    gp::Label* rankComment = nullptr;
    gp::Label* timeText = nullptr;
    std::vector<gp::GameObject*> buttons = std::vector<gp::GameObject*>(3, nullptr);
    gp::GameObject* rankingPanel = nullptr;     // the ranking view panel
    gp::Label* shareHint = nullptr;            // hint beside the share button
    gp::GameObject* videoAdPanel = nullptr;         // the video-ad panel
    gp::Label* newBestTitle = nullptr;
    std::vector<gp::Label*> buttonLabels = std::vector<gp::Label*>(3, nullptr);
    gp::Label* boardStatus = nullptr;      // what became of the new best on the score board

    // The values shown while counting up.
    int shownScore = 0;
    float shownPlayTime = 0;

    // What the opening decided (read by tests and the autoplay report).
    int place = 0;   // 1..3 in the mode's best three, 0 = not placed
    int still = -1;  // the ending of the run's rank (state/rank.h): 0 C, 1 B, 2 A, 3 S

    void Start() override;  // the opening
    void Update() override; // the board label follows the new best's state

    void showPlaceBadge();
    void showSpeechBubble();
    void hoverButton(int n);
    void unhoverButton(int n);
    // The three buttons (0 return, 1 ranking, 2 share). Once return is pressed the screen is on
    // its way to the title (at once or through the video) and no button acts again, so a double
    // tap counts one return for the video's offer. In a build without ads the return goes
    // straight back and counts nothing.
    void pressButton(int n);
    // Back to the title: the main scene is reloaded (state/main_scene.h).
    void returnToTitle();

    // A play time in seconds with one decimal ("12.3"). Scores are shown with withSeparators
    // (state/number_format.h).
    static std::string formatPlayTime(float v);
    // The board label's text for a best in `state` (BestOnBoard::State as a number), in language
    // `sub` (0..4); `reason` follows a refusal as the board wrote it. Empty for no state.
    static std::string boardStatusText(int state, bool offline, const std::string& reason, int language);

private:
    bool leaving_ = false;  // return has been pressed
    int boardBest_ = 0;     // the number of the best this screen handed to the board, 0 for none
    std::string boardShown_;  // the board label's text as last set
    void writeLabels(int language);
};

}  // namespace grimpaw
