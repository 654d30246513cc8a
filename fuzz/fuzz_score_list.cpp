// The score board's list reply, read into rows, on any body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ranking/score_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kLimit = 60;  // as many rows as the ranking view asks for
    std::vector<grimpaw::ScoreRow> rows;
    std::string why;
    grimpaw::readScoreList(std::string(reinterpret_cast<const char*>(data), size), kLimit, &rows, &why);
    if (rows.size() > (size_t)kLimit) std::abort();
    return 0;
}
