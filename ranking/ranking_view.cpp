/*
 * Switches the ranking view between its mode buttons and a score list, whose online rows arrive
 * later in callbacks. A press enters through pressButton; opening a list runs showList first,
 * which swaps the visible objects and numbers the opening, and then either adds the player's own
 * bests directly or queries the score board. The online reply adds its rows and only then asks for
 * the offline runs, so those land underneath. Callbacks hold a gp::Ref to the view and the number
 * of their opening, because the view may be gone or another list open when they run.
 */
#include "ranking/ranking_view.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/shared_texts.h"

namespace grimpaw {

// All three objects are declared required, and the methods below use them without a null check.
const gp::Surface<RankingPanel> RankingPanel::kSurface{
    gp::required("Botns", &RankingPanel::modeButtons),
    gp::required("Box", &RankingPanel::listContent),
    gp::required("SclollBox", &RankingPanel::scrollView),
    gp::method("BtnMode", &RankingPanel::pressButton),
};

// Going back takes two presses of 0 from a list: the first returns to the buttons, the second
// hides the view. A number outside 0 to 5 plays the sound and does nothing else.
void RankingPanel::pressButton(int num) {
    if (GameManager* gm = GameManager::instance()) gm->playVanishSound();
    SharedTexts* texts = SharedTexts::instance();
    if (num == 0) {
        if (showingList) {
            if (texts) texts->writeRankingHeading();
            modeButtons->SetActive(true);
            // The methods that open a list do not clear old rows themselves, so they are removed
            // here on the way out.
            if (auto* list = listContent->get<ScoreList>()) list->clearRows();
            scrollView->SetActive(false);
            showingList = false;
        } else {
            gameObject->SetActive(false);
        }
        return;
    }
    if (num >= 1 && num <= 4) showOnlineList(num);
    else if (num == 5) showOwnBests();
}

void RankingPanel::showList() {
    // Must come before the caller copies the counter: the first list is opening 1, and once a
    // second is opened a failure that still carries 1 no longer matches and shows no notice.
    ++listsOpened_;
    showingList = true;
    modeButtons->SetActive(false);
    scrollView->SetActive(true);
}

namespace {
// The store's "Score" as a 32-bit whole number, or false.
bool readScore(const std::string& text, long long* out) {
    // strtoll would turn empty text into 0 with `end` at the terminator, which the check below
    // would accept as a score.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // reject a good score.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12.5" stops at the point and fails, as does 2147483648, one
    // above the 32-bit maximum.
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    *out = v;
    return true;
}
}  // namespace

void RankingPanel::showOnlineList(int num) {
    showList();
    if (SharedTexts* texts = SharedTexts::instance()) texts->writeRankingCaption(num, 1);
    gp::Ref<RankingPanel> self(this);
    int asked = listsOpened_;
    queryHighScores("HighScore" + std::to_string(num), kScoreListRows, [self, asked, num](bool ok, const std::vector<ScoreRow>& rows) {
        RankingPanel* me = self.get();
        if (!me) return;  // the view went with a scene reload
        auto* list = me->listContent->get<ScoreList>();
        if (!ok) {
            gp::E().log.error("ログ取得失敗");
            // Said on the board only while the list that asked is still the one shown.
            if (list && me->showingList && me->listsOpened_ == asked) {
                GameManager* gm = GameManager::instance();
                SharedTexts* texts = SharedTexts::instance();
                // Without a game manager, 1 selects the English default of the text functions.
                int language = gm ? gm->language : 1;
                list->addNotice(listUnavailableText(language), texts ? texts->font(language) : gp::FontRef{});
            }
            return;
        }
        if (!list) return;
        me->rowNumber = 0;
        me->previousScore = "0";
        for (const ScoreRow& row : rows) {
            long long v = 0;
            if (!readScore(row.score, &v)) break;  // the listing ends at a record it cannot read
            std::string score = withSeparators(v);
            // Equal scores share a number and the next lower one takes the following number: 900,
            // 900, 700 are numbered 1, 1, 2.
            if (score != me->previousScore) me->rowNumber++;
            // Lists are numbered from 1 but modes from 0, so "HighScore1" belongs to mode 0.
            list->addOnlineRow(row.name, score, me->rowNumber, row.id, num - 1);
            me->previousScore = score;
        }
        me->appendOfflineRuns(num, asked);
    });
}

// Sends the same query as the online list, with the final `true` choosing offline runs. A failed
// or empty reply adds nothing, not even the header, so the online list stands alone.
void RankingPanel::appendOfflineRuns(int num, int asked) {
    gp::Ref<RankingPanel> self(this);
    queryHighScores(
        "HighScore" + std::to_string(num), kScoreListRows,
        [self, asked, num](bool ok, const std::vector<ScoreRow>& rows) {
            RankingPanel* me = self.get();
            auto* list = me ? me->listContent->get<ScoreList>() : nullptr;
            // Under the list that asked only: a late reply leaves a later list alone.
            if (!ok || rows.empty() || !list || me->listsOpened_ != asked) return;
            GameManager* gm = GameManager::instance();
            SharedTexts* texts = SharedTexts::instance();
            int language = gm ? gm->language : 1;
            list->addHeader(offlineRunsText(language), texts ? texts->font(language) : gp::FontRef{});
            // Local counters, so offline numbering starts afresh and leaves the online list's
            // rowNumber and previousScore as they were.
            int no = 0;
            std::string before = "0";
            for (const ScoreRow& row : rows) {
                long long v = 0;
                if (!readScore(row.score, &v)) break;
                std::string score = withSeparators(v);
                if (score != before) ++no;
                list->addOfflineRow(row.name, score, no, row.id, num - 1);
                before = score;
            }
        },
        true);
}

const char* RankingPanel::offlineRunsText(int language) {
    switch (language) {
        case 0: return "オフラインの記録";
        case 2: return "離線紀錄";
        case 3: return "离线纪录";
        case 4: return "오프라인 기록";
        default: return "Offline runs";
    }
}

const char* RankingPanel::listUnavailableText(int language) {
    switch (language) {
        case 0: return "いまはスコアを読み込めません。";
        case 2: return "目前無法載入分數。";
        case 3: return "目前无法加载分数。";
        case 4: return "지금은 점수를 불러올 수 없습니다.";
        default: return "Scores cannot be loaded right now.";
    }
}

// Needs no query, but still goes through showList, whose new number also turns away a late failure
// or offline reply meant for an earlier list.
void RankingPanel::showOwnBests() {
    showList();
    if (auto* list = listContent->get<ScoreList>()) list->addOwnBests();
    if (SharedTexts* texts = SharedTexts::instance()) texts->writeRankingCaption(5, 1);
}

}  // namespace grimpaw
