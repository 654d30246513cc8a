#include "ranking/ranking_view.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/engine.h"
#include "platform/ref.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "run/number_format.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"

namespace grimpaw {

const gp::Surface<Ranking> Ranking::kSurface{
    gp::required("Botns", &Ranking::Botns),
    gp::required("Box", &Ranking::Box),
    gp::required("SclollBox", &Ranking::SclollBox),
    gp::method("BtnMode", &Ranking::BtnMode),
};

void Ranking::BtnMode(int num) {
    if (GameManager* gm = GameManager::Instance()) gm->Se();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (num == 0) {
        if (mode) {
            if (texts) texts->RankingTitlle_top();
            if (Botns) Botns->SetActive(true);
            if (auto* list = Box ? Box->get<ScrollController>() : nullptr) list->Nodelist();
            if (SclollBox) SclollBox->SetActive(false);
            mode = false;
        } else {
            gameObject->SetActive(false);
        }
        return;
    }
    if (num >= 1 && num <= 4) RankView(num);
    else if (num == 5) RankView_();
}

void Ranking::showList() {
    ++listsOpened_;
    mode = true;
    if (Botns) Botns->SetActive(false);
    if (SclollBox) SclollBox->SetActive(true);
}

namespace {
// The store's "Score" as a 32-bit whole number, or false.
bool readScore(const std::string& text, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    *out = v;
    return true;
}
}  // namespace

void Ranking::RankView(int num) {
    showList();
    if (Game_mode_2* texts = Game_mode_2::Instance()) texts->RankingTitlle(num, 1);
    gp::Ref<Ranking> self(this);
    int asked = listsOpened_;
    QueryHighScores("HighScore" + std::to_string(num), kScoreListRows, [self, asked, num](bool ok, const std::vector<ScoreRow>& rows) {
        Ranking* me = self.get();
        if (!me) return;  // the view went with a scene reload
        auto* list = me->Box ? me->Box->get<ScrollController>() : nullptr;
        if (!ok) {
            gp::E().log.error("ログ取得失敗");
            // Said on the board only while the list that asked is still the one shown.
            if (list && me->mode && me->listsOpened_ == asked) {
                GameManager* gm = GameManager::Instance();
                Game_mode_2* texts = Game_mode_2::Instance();
                int sub = gm ? gm->sub : 1;
                list->Notice(listUnavailableText(sub), texts ? texts->font(sub) : gp::FontRef{});
            }
            return;
        }
        if (!list) return;
        me->No = 0;
        me->before_score = "0";
        for (const ScoreRow& row : rows) {
            long long v = 0;
            if (!readScore(row.score, &v)) break;  // the listing ends at a record it cannot read
            std::string score = withSeparators(v);
            if (score != me->before_score) me->No++;
            list->NodeCriate(row.name, score, me->No, row.id, num - 1);
            me->before_score = score;
        }
        me->offlineList(num, asked);
    });
}

void Ranking::offlineList(int num, int asked) {
    gp::Ref<Ranking> self(this);
    QueryHighScores(
        "HighScore" + std::to_string(num), kScoreListRows,
        [self, asked, num](bool ok, const std::vector<ScoreRow>& rows) {
            Ranking* me = self.get();
            auto* list = me && me->Box ? me->Box->get<ScrollController>() : nullptr;
            // Under the list that asked only: a late reply leaves a later list alone.
            if (!ok || rows.empty() || !list || me->listsOpened_ != asked) return;
            GameManager* gm = GameManager::Instance();
            Game_mode_2* texts = Game_mode_2::Instance();
            int sub = gm ? gm->sub : 1;
            list->Header(offlineRunsText(sub), texts ? texts->font(sub) : gp::FontRef{});
            int no = 0;
            std::string before = "0";
            for (const ScoreRow& row : rows) {
                long long v = 0;
                if (!readScore(row.score, &v)) break;
                std::string score = withSeparators(v);
                if (score != before) ++no;
                list->OfflineRow(row.name, score, no, row.id, num - 1);
                before = score;
            }
        },
        true);
}

const char* Ranking::offlineRunsText(int sub) {
    switch (sub) {
        case 0: return "オフラインの記録";
        case 2: return "離線紀錄";
        case 3: return "离线纪录";
        case 4: return "오프라인 기록";
        default: return "Offline runs";
    }
}

const char* Ranking::listUnavailableText(int sub) {
    switch (sub) {
        case 0: return "いまはスコアを読み込めません。";
        case 2: return "目前無法載入分數。";
        case 3: return "目前无法加载分数。";
        case 4: return "지금은 점수를 불러올 수 없습니다.";
        default: return "Scores cannot be loaded right now.";
    }
}

void Ranking::RankView_() {
    showList();
    if (auto* list = Box ? Box->get<ScrollController>() : nullptr) list->NodeCriate_();
    if (Game_mode_2* texts = Game_mode_2::Instance()) texts->RankingTitlle(5, 1);
}

}  // namespace grimpaw
