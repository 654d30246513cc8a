#include "ranking/score_board.h"

#include "platform/engine.h"
#include "platform/tween.h"

namespace grimpaw {

namespace {
std::vector<HighScoreRecord>& records() {
    static std::vector<HighScoreRecord> r;
    return r;
}
}  // namespace

void RegisterHighScore(int mode, const std::string& name, int score) {
    HighScoreRecord rec{"HighScore" + std::to_string(mode + 1), name, score};
    records().push_back(rec);
    // The cloud data store client plugs in here; until then the record stays in this process.
    gp::E().log.info("score board: new best for " + rec.className + " handed over");
}

const std::vector<HighScoreRecord>& RegisteredHighScores() { return records(); }

namespace {
std::function<std::vector<ScoreRow>(const std::string&, int)>& testAnswer() {
    static std::function<std::vector<ScoreRow>(const std::string&, int)> f;
    return f;
}
}  // namespace

void SetScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string&, int)> answer) {
    testAnswer() = std::move(answer);
}

void QueryHighScores(const std::string& className, int limit, ScoreQueryDone done) {
    // The answer always comes in a later frame, as a reply from the network would.
    if (auto& answer = testAnswer()) {
        std::vector<ScoreRow> rows = answer(className, limit);
        if ((int)rows.size() > limit) rows.resize(limit);
        gp::E().tweens->delayedCall(0, [done, rows] { done(true, rows); });
        return;
    }
    // The cloud data store client plugs in here; until then every query fails as with no network.
    gp::E().tweens->delayedCall(0, [done] { done(false, {}); });
}

}  // namespace grimpaw
