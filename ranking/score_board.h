// The score board as the game sees it. Writing: a new personal best becomes a record of class
// "HighScore" + (mode + 1) with the fields "Name" and "Score"; its outcome is not shown.
// Reading: a class's records, highest score first, handed to a callback on the game thread.
//
// Two stores answer behind the same two functions (RegisterHighScore, QueryHighScores); the
// ranking view never knows which one. The configuration picks it when the game starts:
//  - the score board server (`scoreServerUrl` and `scoreAppId` set), a Parse Server over REST.
//    A new best is filed in the save's queue (`score_queue`), committed by the save that follows
//    it on the results screen, and sent. It leaves the queue in the commit that follows the
//    server's taking it (a reply naming the new record's objectId). A best the server did not
//    take (no network, a timeout, a 5xx, a refusal of this copy or of its pace: 401, 403, 404,
//    429, a reply that names no record) stays queued and is sent again at the next start and
//    after the next successful reply from the server, once each time; a send in flight is never
//    started a second time. A refusal of the record itself (400, 413, 422: the server's checks of
//    Name and Score) is final: the record leaves the queue with a log line, since it would be
//    refused again.
//  - the local board (no server configured): the save's `score_board` table, which keeps each
//    class's best kScoreListRows records, filed and committed like the queue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace grimpaw {

// Rows of a mode's list: what the ranking view asks for, and what the local board keeps.
constexpr int kScoreListRows = 60;
// New bests waiting for the server, at most; past it the oldest waiting one is dropped (logged).
// A hundred runs that each beat the last without the server once answering is far past any player.
constexpr size_t kScoreQueueMaxRows = 100;

struct HighScoreRecord {
    std::string className;  // "HighScore1" .. "HighScore4"
    std::string name;
    int score = 0;
};

// Files a new best of mode `mode` (0..3) with the store the configuration picked. The record is
// committed with the caller's next save (the results screen saves its table right after).
void RegisterHighScore(int mode, const std::string& name, int score);

// Every record this process has handed to the score board, oldest first (tests and tools).
const std::vector<HighScoreRecord>& RegisteredHighScores();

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
bool ReadScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows, std::string* why);

// The top `limit` records of `className` by "Score", highest first (equal scores oldest first on
// the local board). `done` runs on the game thread in a later frame, with ok false when the store
// could not be asked or did not answer (no reply, a refusal, a timeout, a reply over its cap, a
// reply that is not a list).
void QueryHighScores(const std::string& className, int limit, ScoreQueryDone done);

// Bytes of the reply carrying a listed record's run: its replay (at most kReplayTextMaxChars of
// base64) and a few bytes around it.
constexpr size_t kRunReplyMaxBytes = 256 * 1024 + 1024;
// The replay (base64 text, as the save keeps it) of the record `id` of `className` on the score
// board server: GET {scoreServerUrl}/runs/<className>/<id>. `done` runs on the game thread in a
// later frame, ok false without a server, a reply, or a replay in it.
void FetchRun(const std::string& className, const std::string& id, std::function<void(bool ok, const std::string& replay)> done);

// Tests: answers every query from now on with `rows` (ok) instead of asking the store; an empty
// function restores the store.
void SetScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string& className, int limit)> answer);

// Where the board's records are kept and read from: the score board server or the local board.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Files `rec` so that it is not lost, and passes it on when the store has somewhere to.
    virtual void add(const HighScoreRecord& rec) = 0;
    // As QueryHighScores.
    virtual void query(const std::string& className, int limit, ScoreQueryDone done) = 0;
    // Sends every filed record still waiting for the server and not on its way (once each);
    // nothing for a store that has no server.
    virtual void sendWaiting() {}
};

// The game's one score board: on a root object of its own, kept across scene loads, made by the
// first that asks (the main scene's ScoreBoardStart, at the game's start).
class ScoreBoard final : public gp::ComponentT<ScoreBoard> {
public:
    static constexpr const char* kTypeName = "ScoreBoard";
    // The board, made when there is none yet; null only without a loaded scene.
    static ScoreBoard* Instance();
    // The store the configuration names, picked at the first call (the board's Start). A store
    // of the server sends what waits in the queue as it is picked. Only tests change the
    // configuration later; the store is then picked again.
    ScoreStore& store();
    void Start() override;
    // Queue rows whose send is on its way (shared with every store of the server).
    std::shared_ptr<std::set<int64_t>> inFlight = std::make_shared<std::set<int64_t>>();

private:
    std::shared_ptr<ScoreStore> store_;
    std::string pickedFor_;  // the server address and application the store was picked for
};

// Starts the score board with the game: on the main scene's manager, so the board is made (and
// what waits for the server is sent) in the first frame.
class ScoreBoardStart final : public gp::ComponentT<ScoreBoardStart> {
public:
    static constexpr const char* kTypeName = "ScoreBoardStart";
    static const gp::Surface<ScoreBoardStart> kSurface;  // no fields, no methods: registers the class
    void Awake() override { ScoreBoard::Instance(); }
};

}  // namespace grimpaw
