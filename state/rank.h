// A run's rank by its final score: C, then B from 5,000 points, A from 10,000 and S from 20,000.
// The run's rank bubble, the results screen and the automatic player's records all rank by this.
#pragma once

namespace grimpaw {

// The lowest score (points, inclusive) of each rank above C.
inline constexpr int kRankBFrom = 5000;
inline constexpr int kRankAFrom = 10000;
inline constexpr int kRankSFrom = 20000;

// The ranks from lowest to highest; the value (0..3) indexes tables laid out C, B, A, S.
enum class Rank { C, B, A, S };

constexpr Rank rankFor(int score) {
    if (score >= kRankSFrom) return Rank::S;
    if (score >= kRankAFrom) return Rank::A;
    if (score >= kRankBFrom) return Rank::B;
    return Rank::C;
}

// 'C', 'B', 'A' or 'S'.
constexpr char rankLetter(Rank r) { return "CBAS"[static_cast<int>(r)]; }
constexpr char rankLetter(int score) { return rankLetter(rankFor(score)); }

}  // namespace grimpaw
