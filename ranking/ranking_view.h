// RankingPanel: the ranking view. Its mode buttons open a mode's online list (1 to 4), followed, under
// a header line, by the mode's offline runs the board has proven (runs played without the board's
// seed ticket, listed apart), or the player's own best scores (5), each under its category's title; button 0 goes back from a list to the
// buttons, or from the buttons out of the view. When a mode's list cannot be had, the board
// says so in the player's language (and the log says "ログ取得失敗").
#pragma once
#include <string>

#include "platform/core/surface.h"

namespace grimpaw {

class RankingPanel : public gp::ComponentT<RankingPanel> {
public:
    static constexpr const char* kTypeName = "Ranking";
    static const gp::Surface<RankingPanel> kSurface;

    gp::GameObject* modeButtons = nullptr;      // the mode buttons
    gp::GameObject* listContent = nullptr;        // the list content, with its ScoreList
    gp::GameObject* scrollView = nullptr;  // the scroll view
    bool showingList = false;                    // true while a list is shown
    int rowNumber = 0;
    std::string previousScore;

    void pressButton(int num);
    void showOnlineList(int num);  // the online list of mode number `num` (1 to 4)
    void showOwnBests();        // the player's own records

    // The board's one line when a mode's list cannot be had (no server, no reply, a refusal, a
    // timeout, a reply over its cap or not a list), in language `sub` (0..4; English otherwise).
    static const char* listUnavailableText(int language);
    // The header over a mode's offline runs, in language `sub` (0..4; English otherwise).
    static const char* offlineRunsText(int language);

private:
    void showList();
    void appendOfflineRuns(int num, int asked);  // the offline runs of mode number `num` under its online list
    int listsOpened_ = 0;  // counts the lists shown: a failure that comes late leaves a later list alone
};

}  // namespace grimpaw
