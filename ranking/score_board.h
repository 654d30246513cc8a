// The online score board as the game sees it. Writing: a new personal best becomes a record of
// class "HighScore" + (mode + 1) with the fields "Name" and "Score", saved without waiting for
// the reply, whose outcome is not shown. Reading: a class's records, highest score first, handed
// to a callback on the game thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace grimpaw {

struct HighScoreRecord {
    std::string className;  // "HighScore1" .. "HighScore4"
    std::string name;
    int score = 0;
};

void RegisterHighScore(int mode, const std::string& name, int score);

// Every record this process has handed to the score board, oldest first (tests and tools).
const std::vector<HighScoreRecord>& RegisteredHighScores();

// A record as the store returns it: its fields as text.
struct ScoreRow {
    std::string score;
    std::string name;
};
using ScoreQueryDone = std::function<void(bool ok, const std::vector<ScoreRow>& rows)>;

// The top `limit` records of `className` by "Score", highest first. `done` runs on the game
// thread in a later frame, with ok false when the store could not be asked or did not answer.
void QueryHighScores(const std::string& className, int limit, ScoreQueryDone done);

// The records of a list reply `body` (`{"results": [{"Score": ..., "Name": ...}, ...]}`), at most
// `limit` of them in the reply's order, into `rows`. False when `body` is not such a list.
bool ReadScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows);

// Tests: answers every query from now on with `rows` (ok) instead of asking the store; an empty
// function restores the store.
void SetScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string& className, int limit)> answer);

}  // namespace grimpaw
