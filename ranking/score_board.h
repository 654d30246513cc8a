// The online score board as the game sees it. Writing: a new personal best becomes a record of
// class "HighScore" + (mode + 1) with the fields "Name" and "Score", saved without waiting for
// the reply, whose outcome is not shown. Reading: a class's records, highest score first, handed
// to a callback on the game thread.
#pragma once
#include <cstddef>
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

// Bytes of a list reply: 60 records of a few fields each come to about 10 KiB. A longer reply
// is stopped as it arrives, and the query fails.
constexpr size_t kScoreListMaxBytes = 64 * 1024;
// Bytes of the reply to a new best: the new record's id and time, under 100 bytes.
constexpr size_t kScoreSaveReplyMaxBytes = 4 * 1024;

// Reads a list reply, {"results": [record, ...]}: of each record (up to `limit` of them) its
// "Score" and "Name" as text (strings as they are, numbers and true/false as written, anything
// else empty). False, with `why` in words fit for the log, for a body that is not JSON, is larger
// or deeper than the JSON limits allow, or is not such a list. A pure function of the text, in
// the reply's order into `rows`.
bool ReadScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows, std::string* why);

// The top `limit` records of `className` by "Score", highest first. `done` runs on the game
// thread in a later frame, with ok false when the store could not be asked or did not answer
// (no reply, a refusal, a timeout, a reply over its cap, a reply that is not a list).
void QueryHighScores(const std::string& className, int limit, ScoreQueryDone done);

// Tests: answers every query from now on with `rows` (ok) instead of asking the store; an empty
// function restores the store.
void SetScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string& className, int limit)> answer);

}  // namespace grimpaw
