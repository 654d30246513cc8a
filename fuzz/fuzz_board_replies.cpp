// The score board's seed ticket reply and the board's name rule, on any bytes.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/utf8.h"
#include "ranking/board_name.h"
#include "ranking/score_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto now = std::chrono::system_clock::from_time_t(1800000000);
    grimpaw::SeedTicket t;
    if (grimpaw::readSeedTicket(text, now, &t)) {
        // A ticket goes into no header, but into a replay: only its own characters, within bounds.
        if (t.ticket.size() < 16 || t.ticket.size() > 64 || t.usableUntil <= now) std::abort();
        for (char c : t.ticket)
            if (!(std::isalnum((unsigned char)c) || c == '_' || c == '-')) std::abort();
    }
    // A name the board takes has at most its characters, and no byte below a space.
    if (grimpaw::nameFitsBoard(text)) {
        if (gp::codePointCount(text) > grimpaw::kBoardNameMaxChars) std::abort();
        for (char c : text)
            if ((unsigned char)c < 0x20 || c == 0x7f) std::abort();
    }
    if (!grimpaw::nameFitsBoard(grimpaw::boardName(text))) std::abort();
    return 0;
}
