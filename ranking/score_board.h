// The score board as the game sees it. Writing: a new personal best becomes a record of class
// "HighScore" + (mode + 1) with the fields "Name", "Score" and "Replay" (the run behind it).
// Reading: a class's records, highest score first, handed to a callback on the game thread.
//
// Two stores answer behind the same functions (registerHighScore, queryHighScores); the
// ranking view never knows which one. The configuration picks it when the game starts:
//  - the score board server (`scoreServerUrl` and `scoreAppId` set), a Parse Server over REST.
//    A new best is filed in the save's queue (`score_queue`) with its own run (the queue row's
//    payload), committed by the save that follows it on the results screen, and sent. It leaves
//    the queue in the commit that follows the server's taking it (a reply naming the new
//    record's objectId, its status "pending" while the board checks the run). A best the server
//    did not take (no network, a timeout, a refusal of its pace or of this copy: 401, 403, 404,
//    429, 503, a reply that names no record) stays queued and is sent again at the next start
//    and after the next successful reply from the server, once each time; a send in flight is
//    never started a second time. Other server errors (500, 502, 504...) count against the
//    record: after kScoreServerErrorsMax of them it is dropped with a log line, so one record
//    the server fails on is not sent at every start for ever. A refusal of the record itself
//    (400, 413, 422: the board's checks of the name, the score and the run) is final: the record
//    leaves the queue with a log line and the results screen says why.
//    A taken best is then checked by the board: the game asks how it went (a few times, spaced,
//    while the results are up) and the results screen shows it (BestOnBoard).
//    Seeds: while a board is configured the game holds a ticket of the board for the next run
//    of the chosen mode (POST /seeds/HighScore<n>); a run that starts with one plays its seed
//    and is filed on it, a run without one plays a seed of its own and is an offline run.
//  - the local board (no server configured): the save's `score_board` table, which keeps each
//    class's best kScoreListRows records, filed and committed like the queue.
//
// Names go to either as boardName (ranking/board_name.h) makes them.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/surface.h"

namespace grimpaw {

// Rows of a mode's list: what the ranking view asks for, and what the local board keeps.
constexpr int kScoreListRows = 60;
// New bests waiting for the server, at most; past it the oldest waiting one is dropped (logged).
// A hundred runs that each beat the last without the server once answering is far past any player.
constexpr size_t kScoreQueueMaxRows = 100;
// Server errors (5xx other than 503) a queued best meets before it is dropped.
constexpr int kScoreServerErrorsMax = 5;

struct HighScoreRecord {
    std::string className;  // "HighScore1" .. "HighScore4"
    std::string name;       // as sent: boardName of the player's name
    int score = 0;
    std::string replay;     // the run behind it (base64), empty when the save keeps none for it
};

// Files a new best of mode `mode` (0..3) under boardName(name) with the store the configuration
// picked, with the mode's kept run when it recorded `score`. The record is committed with the
// caller's next save (the results screen saves its table right after). Returns the best's number
// in this process (BestOnBoard::serial).
int registerHighScore(int mode, const std::string& name, int score);

// What became of the newest best this process handed to the score board server.
struct BestOnBoard {
    enum class State {
        None,      // nothing handed to a server (or the local board has it)
        Sending,   // on its way
        Waiting,   // not taken yet: queued, sent again later
        Checking,  // the board has it and checks its run
        Listed,    // the board lists it
        Refused,   // the board refused it, for `reason`
    };
    State state = State::None;
    int serial = 0;        // which best (registerHighScore's number), 0 for none
    bool offline = false;  // Listed among the offline runs (no valid ticket of the board)
    std::string reason;    // the board's words for a refusal, fit to show (no control characters, cut short)
};
const BestOnBoard& newestBestOnBoard();

// Every record this process has handed to the score board, oldest first (tests and tools).
const std::vector<HighScoreRecord>& registeredHighScores();

// A record as the store returns it: its fields as text.
struct ScoreRow {
    std::string score;
    std::string name;
    std::string id;  // the server's objectId of the record (empty on the local board)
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
bool readScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows, std::string* why);

// The top `limit` records of `className` by "Score", highest first (equal scores oldest first on
// the local board). `done` runs on the game thread in a later frame, with ok false when the store
// could not be asked or did not answer (no reply, a refusal, a timeout, a reply over its cap, a
// reply that is not a list).
// `offline`: the board's list of proven offline runs of the class instead of its main list (the
// local board has none: an empty list).
void queryHighScores(const std::string& className, int limit, ScoreQueryDone done, bool offline = false);

// Bytes of the reply carrying a listed record's run: its replay (at most kReplayTextMaxChars of
// base64) and a few bytes around it.
constexpr size_t kRunReplyMaxBytes = 256 * 1024 + 1024;
// The replay (base64 text, as the save keeps it) of the record `id` of `className` on the score
// board server: GET {scoreServerUrl}/runs/<className>/<id>. `done` runs on the game thread in a
// later frame, ok false without a server, a reply, or a replay in it.
void fetchRun(const std::string& className, const std::string& id, std::function<void(bool ok, const std::string& replay)> done);

// Tests: answers every query of a main list from now on with `rows` (ok) instead of asking the
// store (offline lists answer empty); an empty function restores the store.
void setScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string& className, int limit)> answer);

// Where the board's records are kept and read from: the score board server or the local board.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Files `rec` so that it is not lost, and passes it on when the store has somewhere to.
    virtual void add(const HighScoreRecord& rec) = 0;
    // As queryHighScores.
    virtual void query(const std::string& className, int limit, ScoreQueryDone done, bool offline) = 0;
    // Sends every filed record still waiting for the server and not on its way (once each);
    // nothing for a store that has no server.
    virtual void sendWaiting() {}
};

// A seed the board issued for one run of one mode: single use, until it expires.
struct SeedTicket {
    uint64_t seed = 0;
    std::string ticket;  // [A-Za-z0-9_-], 16 to 64 characters
    std::chrono::system_clock::time_point usableUntil;  // a run starts on it only before this
};

// Whether the game asks the board for seed tickets (true unless the game was started with a seed
// of its own, --seed: tests and tools replay their runs exactly and never ask).
void setSeedTicketsWanted(bool wanted);

// The board's ticket for a run of mode `mode` (0..3) that starts now, handed over once (the next
// one is asked for after the run); nullopt without a usable one: the run plays a seed of its own.
std::optional<SeedTicket> takeSeedTicket(int mode);

// Reads the board's reply to a seed request: {"seed":"<decimal uint64>","ticket":"...",
// "expiresAt":"<ISO 8601 UTC>"}; false for anything else. `usableUntil` leaves the run time to
// finish and be filed before the ticket expires: ten minutes, or half of what is left at `now`
// when that is less.
bool readSeedTicket(const std::string& body, std::chrono::system_clock::time_point now, SeedTicket* out);

// The game's one score board: on a root object of its own, kept across scene loads, made by the
// first that asks (the main scene's ScoreBoardStart, at the game's start). Each frame it asks for
// the chosen mode's seed ticket when it holds none (not during a run), and asks how the newest
// best's check went while the results screen is up (watchedAt).
class ScoreBoard final : public gp::ComponentT<ScoreBoard> {
public:
    static constexpr const char* kTypeName = "ScoreBoard";
    // The board, made when there is none yet; null only without a loaded scene.
    static ScoreBoard* instance();
    // The store the configuration names, picked at the first call (the board's Start). A store
    // of the server sends what waits in the queue as it is picked. Only tests change the
    // configuration later; the store is then picked again.
    ScoreStore& store();
    void Start() override;
    void Update() override;
    // Queue rows whose send is on its way (shared with every store of the server).
    std::shared_ptr<std::set<int64_t>> inFlight = std::make_shared<std::set<int64_t>>();
    // The game time at which the results screen last showed the newest best's state: the board
    // asks about its check only while that is recent.
    double watchedAt = -1;

    // The newest best and what became of it (newestBestOnBoard).
    BestOnBoard newest;
    int64_t newestQueueId = 0;  // its row in the queue while it waits there
    std::string newestClass;    // its class
    std::string newestObjectId; // the board's id for it once taken
    int pollsDone = 0;
    double nextPollAt = 0;
    bool pollOnItsWay = false;

    // Seed tickets by mode, and the asks on their way.
    std::optional<SeedTicket> tickets[4];
    bool askingTicket[4] = {};
    double askTicketAfter[4] = {};  // game time before which a failed ask is not repeated

private:
    void askTicket(int mode);
    void pollNewest();
    std::shared_ptr<ScoreStore> store_;
    std::string pickedFor_;  // the server address and application the store was picked for
};

// Starts the score board with the game: on the main scene's manager, so the board is made (and
// what waits for the server is sent) in the first frame.
class ScoreBoardStart final : public gp::ComponentT<ScoreBoardStart> {
public:
    static constexpr const char* kTypeName = "ScoreBoardStart";
    static const gp::Surface<ScoreBoardStart> kSurface;  // no fields, no methods: registers the class
    void Awake() override { ScoreBoard::instance(); }
};

}  // namespace grimpaw
