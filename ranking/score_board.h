// The write side of the online score board: a new personal best becomes a record of class
// "HighScore" + (mode + 1) with the fields "Name" and "Score", saved without waiting for the
// reply, whose outcome is not shown.
#pragma once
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

}  // namespace grimpaw
