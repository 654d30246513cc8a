#include "ranking/score_board.h"

#include "platform/engine.h"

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

}  // namespace grimpaw
