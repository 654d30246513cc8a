#include "ranking/score_board.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>

#include "state/game_config.h"
#include "platform/core/engine.h"
#include "platform/net/http.h"
#include "platform/storage/json_limits.h"
#include "platform/core/ref.h"
#include "platform/storage/store.h"
#include "platform/core/tween.h"
#include "platform/render/utf8.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/phone_web.h"
#endif
#include "ranking/board_name.h"
#include "replay/best_runs.h"
#include "replay/recorder.h"
#include "state/game_manager.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
std::vector<HighScoreRecord>& records() {
    static std::vector<HighScoreRecord> r;
    return r;
}
}  // namespace

namespace {
// The score board server is a Parse Server: its REST address and application ID come from the
// configuration (the REST key too, when the server wants one); without them the local board serves.
bool configured(const GameConfig& c) { return !c.scoreServerUrl.empty() && !c.scoreAppId.empty(); }

// A request to the server: its keys, the configured timeouts and the reply's size cap.
gp::HttpRequest request(const GameConfig& c, std::string url, size_t maxReplyBytes) {
    gp::HttpRequest req;
    req.url = std::move(url);
    req.headers = {"X-Parse-Application-Id: " + c.scoreAppId, "Content-Type: application/json"};
    if (!c.scoreRestKey.empty()) req.headers.push_back("X-Parse-REST-API-Key: " + c.scoreRestKey);
    req.connectTimeout = c.httpConnectTimeout;
    req.totalTimeout = c.httpTotalTimeout;
    req.maxReplyBytes = maxReplyBytes;
    return req;
}

// The server's address + "/" + `what` + "/" + the class name.
std::string serverUrl(const GameConfig& c, const char* what, const std::string& className) {
    std::string base = c.scoreServerUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + what + "/" + gp::Http::escape(className);
}
std::string classUrl(const GameConfig& c, const std::string& className) { return serverUrl(c, "classes", className); }

// A field of a returned record as text: strings as they are, numbers and true/false as written.
// An array or object is no field's text: it reads as empty (and is never printed).
std::string fieldText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    return {};
}
}  // namespace

namespace {

gp::Store& save() { return *gp::E().store; }

// ---- the score board server ----------------------------------------------------------------

// Seconds between the asks about a best's check (the board re-simulates its run: seconds to a
// minute), and how many asks at most.
constexpr double kPollSpacing[] = {2, 3, 5, 8, 12, 20};
constexpr int kPollsMax = (int)std::size(kPollSpacing);
// The results screen counts as up while it said so this recently (game seconds).
constexpr double kWatchedRecently = 0.5;
// Bytes of the reply about a check, and of a seed ticket: a few short fields.
constexpr size_t kCheckReplyMaxBytes = 4 * 1024;
// Game seconds before a failed ticket ask is repeated.
constexpr double kTicketRetrySeconds = 30;
bool& ticketsWanted() {
    static bool wanted = true;
    return wanted;
}

// What became of a new best sent to the server.
enum class Sent { Taken, Refused, NotTaken, ServerError };

// A server error that counts against the record (a fault the same record may meet again); 503
// says "come back later" and does not count.
bool countsAgainstTheRecord(long status) { return status >= 500 && status <= 599 && status != 503; }

// The board's words (a refusal's reason) fit to show: control characters as spaces, at most
// kShownReasonChars characters.
constexpr int kShownReasonChars = 80;
std::string shownReason(const std::string& words) {
    std::string out;
    int chars = 0;
    size_t i = 0;
    for (; i < words.size() && chars < kShownReasonChars; ++chars) {
        size_t len = gp::utf8WholeSequenceAt(words, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";  // a bad byte
            ++i;
            continue;
        }
        unsigned char c = (unsigned char)words[i];
        bool c1 = len == 2 && c == 0xC2 && (unsigned char)words[i + 1] <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) out += ' ';
        else out.append(words, i, len);
        i += len;
    }
    if (i < words.size()) out += "\xE2\x80\xA6";  // cut short
    return out;
}

// The queue row's payload: {"replay": base64 text, "serverErrors": n}. A row an older version
// filed has none: its run is the mode's kept one, as it was then.
struct QueuedExtra {
    std::string replay;
    int serverErrors = 0;
    bool read = false;  // the row had a payload
};
QueuedExtra readPayload(const std::string& payload) {
    QueuedExtra x;
    if (payload.empty()) return x;
    try {
        nlohmann::json j = nlohmann::json::parse(payload);
        if (!j.is_object()) return x;
        if (auto r = j.find("replay"); r != j.end() && r->is_string()) x.replay = r->get<std::string>();
        if (auto n = j.find("serverErrors"); n != j.end() && n->is_number_integer())
            x.serverErrors = (int)std::clamp<int64_t>(n->get<int64_t>(), 0, kScoreServerErrorsMax);
        x.read = true;
    } catch (const nlohmann::json::exception&) {
    }
    return x;
}
std::string writePayload(const std::string& replay, int serverErrors) {
    return nlohmann::json{{"replay", replay}, {"serverErrors", serverErrors}}.dump();
}

BestOnBoard& newestBest() {
    static BestOnBoard none;
    ScoreBoard* b = ScoreBoard::instance();
    return b ? b->newest : none;
}
// Sets the state of the newest best when queue row `id` is that best.
void reportFor(int64_t id, BestOnBoard::State st, const std::string& reason = {}) {
    ScoreBoard* b = ScoreBoard::instance();
    if (!b || id != b->newestQueueId || b->newest.serial == 0) return;
    b->newest.state = st;
    b->newest.reason = reason;
}

// A refusal of the record itself, which the same record would meet again: the server's checks
// of its fields, a body too large.
bool refusesTheRecord(long status) { return status == 400 || status == 413 || status == 422; }

// Parse Server's error code for a record that a unique index already holds: the board keeps
// each (name, run) once, so a best sent again after a lost reply meets this.
constexpr int kParseDuplicateValue = 137;

// The reply to a new best as a JSON object, or null when the body is not one.
nlohmann::json saveReplyObject(const std::string& body) {
    try {
        nlohmann::json j = gp::parseJson(body, {.maxBytes = kScoreSaveReplyMaxBytes});
        if (j.is_object()) return j;
    } catch (const gp::JsonError&) {
    }
    return nullptr;
}

// The `code` of a Parse Server error reply, or 0 when the body is not one.
int parseErrorCode(const std::string& body) {
    const nlohmann::json j = saveReplyObject(body);
    auto code = j.find("code");
    return code != j.end() && code->is_number_integer() ? code->get<int>() : 0;
}

class ServerStore final : public ScoreStore {
public:
    ServerStore(gp::Ref<ScoreBoard> board, std::shared_ptr<std::set<int64_t>> inFlight) : board_(board), inFlight_(std::move(inFlight)) {}

    void add(const HighScoreRecord& rec) override {
        int64_t id = save().AddRecord(gp::Store::RecordTable::ScoreQueue, rec.className, rec.name, rec.score,
                                      writePayload(rec.replay, 0));
        if (ScoreBoard* b = board_.get()) {
            b->newestQueueId = id;
            b->newest.state = BestOnBoard::State::Sending;
        }
        dropOldestPastCap();
        for (const auto& r : save().Records(gp::Store::RecordTable::ScoreQueue))
            if (r.id == id) send(r);
    }

    void sendWaiting() override {
        for (const auto& r : save().Records(gp::Store::RecordTable::ScoreQueue))
            if (!inFlight_->count(r.id)) send(r);
    }

    void query(const std::string& className, int limit, ScoreQueryDone done, bool offline) override {
        auto& e = gp::E();
        gp::HttpRequest req = request(gameConfig(e),
                                      classUrl(gameConfig(e), className) + "?order=-Score&limit=" + std::to_string(limit) +
                                          (offline ? "&list=offline" : ""),
                                      kScoreListMaxBytes);
        gp::Ref<ScoreBoard> board = board_;
        e.http->send(std::move(req), [done, limit, board](const gp::HttpReply& r) {
            auto& e = gp::E();
            if (!r.received) {
                e.log.error("score board: no reply: " + r.error);
                return done(false, {});
            }
            if (r.status != 200) {
                e.log.error("score board: the query was refused (HTTP " + std::to_string(r.status) + ")");
                return done(false, {});
            }
            std::vector<ScoreRow> rows;
            std::string why;
            if (!readScoreList(r.body, limit, &rows, &why)) {
                e.log.error("score board: the reply is not a list of records (" + why +
                            "): " + gp::Http::logExcerpt(r.body, gameConfig(e).secrets()));
                return done(false, {});
            }
            done(true, rows);
            // The server answers again: what waits for it goes now.
            if (ScoreBoard* b = board.get()) b->store().sendWaiting();
        });
    }

private:
    void dropOldestPastCap() {
        auto rows = save().Records(gp::Store::RecordTable::ScoreQueue);
        for (size_t i = 0; i < rows.size() && rows.size() - i > kScoreQueueMaxRows; ++i) {
            if (inFlight_->count(rows[i].id)) continue;  // its reply decides
            save().RemoveRecord(gp::Store::RecordTable::ScoreQueue, rows[i].id);
            gp::E().log.error("score board: a new best for " + rows[i].group + " waiting for the server was dropped: at most " +
                              std::to_string(kScoreQueueMaxRows) + " wait");
        }
    }

    void send(const gp::Store::Record& rec) {
        auto& e = gp::E();
        inFlight_->insert(rec.id);
        gp::HttpRequest req = request(gameConfig(e), classUrl(gameConfig(e), rec.group), kScoreSaveReplyMaxBytes);
        req.method = "POST";
        // A name the board refuses (one filed by an older version) goes as the empty name, as
        // its run recorded it.
        nlohmann::json body{{"Name", boardName(rec.text)}, {"Score", rec.number}};
        // The run behind the best, which the server re-simulates before it lists the record: the
        // one filed with it (a row of an older version: the mode's kept run, if it is this one).
        QueuedExtra extra = readPayload(rec.payload);
        std::string replay = extra.read ? extra.replay : bestRunTextFor(save(), rec.group, rec.number);
        if (!replay.empty()) body["Replay"] = replay;
        req.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (ScoreBoard* b = board_.get(); b && b->newestQueueId == rec.id && b->newest.serial)
            b->newest.state = BestOnBoard::State::Sending;
        gp::Store::Record row = rec;
        gp::Ref<ScoreBoard> board = board_;
        std::shared_ptr<std::set<int64_t>> inFlight = inFlight_;
        e.http->send(std::move(req), [row, extra, board, inFlight](const gp::HttpReply& r) {
            const int64_t id = row.id;
            const std::string& cls = row.group;
            inFlight->erase(id);
            std::string why, objectId, reason;
            Sent outcome = judge(r, cls, &why, &objectId, &reason);
            auto& e = gp::E();
            // Never the name in the log.
            if (outcome == Sent::ServerError && extra.serverErrors + 1 < kScoreServerErrorsMax) {
                // Kept, with the error counted: the row is filed again with its count.
                e.log.error("score board: " + why + " (server error " + std::to_string(extra.serverErrors + 1) + " of at most " +
                            std::to_string(kScoreServerErrorsMax) + "); it stays queued and is sent again later");
                save().RemoveRecord(gp::Store::RecordTable::ScoreQueue, id);
                int64_t again = save().AddRecord(gp::Store::RecordTable::ScoreQueue, row.group, row.text, row.number,
                                                 writePayload(extra.read ? extra.replay : bestRunTextFor(save(), row.group, row.number),
                                                              extra.serverErrors + 1));
                save().Flush();
                if (ScoreBoard* b = board.get(); b && b->newestQueueId == id) {
                    b->newestQueueId = again;
                    b->newest.state = BestOnBoard::State::Waiting;
                }
                return;
            }
            if (outcome == Sent::NotTaken) {
                e.log.error("score board: " + why +
                            "; it stays queued and is sent again at the next start or after the server's next reply");
                reportFor(id, BestOnBoard::State::Waiting);
                return;
            }
            if (outcome == Sent::Taken) {
                e.log.info("score board: a new best for " + cls + " was saved as " + why);
                if (ScoreBoard* b = board.get(); b && b->newestQueueId == id && b->newest.serial) {
                    b->newest.state = BestOnBoard::State::Checking;
                    b->newestObjectId = objectId;
                    b->newestClass = cls;
                    // A record the board had already (sent again after a lost reply) names no id
                    // to ask about.
                    b->pollsDone = objectId.empty() ? kPollsMax : 0;
                    b->nextPollAt = e.clock.time + kPollSpacing[0];
                }
            } else if (outcome == Sent::ServerError) {
                e.log.error("score board: " + why + "; after " + std::to_string(kScoreServerErrorsMax) +
                            " server errors it is dropped, not sent again");
                reportFor(id, BestOnBoard::State::Refused, reason);
            } else {
                e.log.error("score board: the server refused a new best for " + cls + " (" + why + "); it is dropped, not sent again");
                reportFor(id, BestOnBoard::State::Refused, reason);
            }
            // Out of the queue in a commit of its own (a failed one stays pending and is retried
            // with the next save; the row is not sent again meanwhile).
            save().RemoveRecord(gp::Store::RecordTable::ScoreQueue, id);
            save().Flush();
            if (ScoreBoard* b = board.get(); b && b->newestQueueId == id) b->newestQueueId = 0;
            if (outcome == Sent::Taken)
                if (ScoreBoard* b = board.get()) b->store().sendWaiting();
        });
    }

    // What the reply to a new best of `cls` says, and in `why` the words for the log: the new
    // record's id when taken, the refusal when refused, what happened otherwise.
    // The new record's id goes to `objectId`, a refusal's words fit to show to `reason`.
    static Sent judge(const gp::HttpReply& r, const std::string& cls, std::string* why, std::string* objectId,
                      std::string* reason) {
        auto& e = gp::E();
        if (!r.received) {
            *why = "a new best for " + cls + " was not saved (" + r.error + ")";
            return Sent::NotTaken;
        }
        if (refusesTheRecord(r.status)) {
            // The server has this very record already (a send whose reply was lost, sent again).
            if (parseErrorCode(r.body) == kParseDuplicateValue) {
                *why = "a record it already had";
                return Sent::Taken;
            }
            *why = "HTTP " + std::to_string(r.status) + ": " + gp::Http::logExcerpt(r.body, gameConfig(e).secrets());
            const nlohmann::json j = saveReplyObject(r.body);
            auto words = j.find("error");
            *reason = shownReason(words != j.end() && words->is_string() ? words->get<std::string>()
                                                                         : "HTTP " + std::to_string(r.status));
            return Sent::Refused;
        }
        if (r.status < 200 || r.status >= 300) {
            *why = "a new best for " + cls + " was not saved (HTTP " + std::to_string(r.status) + ")";
            *reason = "HTTP " + std::to_string(r.status);
            return countsAgainstTheRecord(r.status) ? Sent::ServerError : Sent::NotTaken;
        }
        // Taken only when the reply names the record made: a 200 from anything else (a portal, a
        // proxy's page) is no proof the server has it.
        const nlohmann::json j = saveReplyObject(r.body);
        auto id = j.find("objectId");
        *objectId = id != j.end() && id->is_string() ? id->get<std::string>() : std::string();
        if (objectId->empty()) {
            *why = "the server's reply to a new best for " + cls + " names no new record";
            return Sent::NotTaken;
        }
        *why = gp::Http::logExcerpt(*objectId, gameConfig(e).secrets(), {}, kLoggedIdBytes);
        return Sent::Taken;
    }

    // Bytes of the server's record id quoted in the log (Parse Server's are 10 characters).
    static constexpr size_t kLoggedIdBytes = 40;
    gp::Ref<ScoreBoard> board_;  // the board that picked this store
    std::shared_ptr<std::set<int64_t>> inFlight_;
};

// ---- the local board -------------------------------------------------------------------------

// A class's records on the local board, best first: the higher score, then the earlier record.
std::vector<gp::Store::Record> localRows(const std::string& className) {
    std::vector<gp::Store::Record> rows;
    for (auto& r : save().Records(gp::Store::RecordTable::ScoreBoard))
        if (r.group == className) rows.push_back(std::move(r));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.number > b.number; });
    return rows;
}

class LocalStore final : public ScoreStore {
public:
    void add(const HighScoreRecord& rec) override {
        save().AddRecord(gp::Store::RecordTable::ScoreBoard, rec.className, rec.name, rec.score);
        // A list shows kScoreListRows records: the board keeps no more.
        auto rows = localRows(rec.className);
        for (size_t i = kScoreListRows; i < rows.size(); ++i) save().RemoveRecord(gp::Store::RecordTable::ScoreBoard, rows[i].id);
        gp::E().log.info("score board: a new best for " + rec.className + " is on the local board");
    }

    void query(const std::string& className, int limit, ScoreQueryDone done, bool offline) override {
        std::vector<ScoreRow> rows;
        // Every run on the local board is the player's own: it has no offline list.
        for (const auto& r : offline ? std::vector<gp::Store::Record>{} : localRows(className)) {
            if ((int)rows.size() >= limit) break;
            rows.push_back({std::to_string(r.number), r.text, {}});
        }
        // In a later frame, as the server's answer comes.
        gp::E().tweens->delayedCall(0, [done, rows] { done(true, rows); });
    }
};

}  // namespace

const gp::Surface<ScoreBoardStart> ScoreBoardStart::kSurface{};

ScoreBoard* ScoreBoard::instance() {
    auto& e = gp::E();
    for (auto& s : e.scenes)
        for (auto& r : s->roots)
            if (auto* b = r->get<ScoreBoard>()) return b;
    if (!e.activeScene()) return nullptr;
    gp::GameObject* o = e.CreateObject(kTypeName);
    e.keepAcrossLoads(o);
    return o->add<ScoreBoard>();
}

void ScoreBoard::Start() {
    store();
#ifdef __EMSCRIPTEN__
    // The browser is back online: what waits for the server goes now, not at the next start.
    gp::webOnOnline([] {
        if (ScoreBoard* b = ScoreBoard::instance()) b->store().sendWaiting();
    });
#endif
}

ScoreStore& ScoreBoard::store() {
    const GameConfig& c = gameConfig();
    std::string want = configured(c) ? c.scoreServerUrl + "\n" + c.scoreAppId : std::string();
    if (!store_ || want != pickedFor_) {
        pickedFor_ = want;
        if (want.empty()) store_ = std::make_shared<LocalStore>();
        else store_ = std::make_shared<ServerStore>(this, inFlight);
        store_->sendWaiting();
    }
    return *store_;
}

int registerHighScore(int mode, const std::string& name, int score) {
    auto& e = gp::E();
    HighScoreRecord rec{"HighScore" + std::to_string(mode + 1), boardName(name), score,
                        e.store ? bestRunTextFor(*e.store, "HighScore" + std::to_string(mode + 1), score) : std::string()};
    records().push_back(rec);
    static int serials = 0;
    const int serial = ++serials;
    e.log.info("score board: new best for " + rec.className + " handed over");
    if (ScoreBoard* b = ScoreBoard::instance()) {
        b->newest = BestOnBoard{};
        b->newest.serial = serial;
        b->newestQueueId = 0;
        b->newestObjectId.clear();
        b->store().add(rec);
    } else {
        e.log.error("score board: no scene is loaded, so a new best for " + rec.className + " was not filed");
    }
    return serial;
}

const BestOnBoard& newestBestOnBoard() { return newestBest(); }

// ---- how the board's check of the newest best went -------------------------------------------


void ScoreBoard::pollNewest() {
    auto& e = gp::E();
    pollOnItsWay = true;
    ++pollsDone;
    gp::HttpRequest req = request(gameConfig(e), serverUrl(gameConfig(e), "records", newestClass) + "/" + gp::Http::escape(newestObjectId),
                                  kCheckReplyMaxBytes);
    gp::Ref<ScoreBoard> self(this);
    const int serial = newest.serial;
    e.http->send(std::move(req), [self, serial](const gp::HttpReply& r) {
        ScoreBoard* b = self.get();
        if (!b) return;
        b->pollOnItsWay = false;
        if (b->newest.serial != serial || b->newest.state != BestOnBoard::State::Checking) return;
        auto& e = gp::E();
        b->nextPollAt = e.clock.time + kPollSpacing[std::min(b->pollsDone, kPollsMax - 1)];
        nlohmann::json j;
        if (r.received && r.status == 200) {
            try {
                j = gp::parseJson(r.body, {.maxBytes = kCheckReplyMaxBytes});
            } catch (const gp::JsonError&) {
            }
        }
        auto field = [&](const char* k) {
            auto it = j.is_object() ? j.find(k) : j.end();
            return j.is_object() && it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string status = field("status");
        if (status == "proven") {
            b->newest.state = BestOnBoard::State::Listed;
            b->newest.offline = field("list") == "offline";
            e.log.info("score board: the new best for " + b->newestClass + " is listed" + (b->newest.offline ? " among the offline runs" : ""));
        } else if (status == "refused") {
            b->newest.state = BestOnBoard::State::Refused;
            b->newest.reason = shownReason(field("reason"));
            e.log.error("score board: the board's check refused the new best for " + b->newestClass + " (" +
                        gp::Http::logExcerpt(field("reason"), gameConfig(e).secrets()) + ")");
        } else if (status != "pending") {
            e.log.error("score board: no word on the check of the new best for " + b->newestClass +
                        (r.received ? " (HTTP " + std::to_string(r.status) + ")" : " (" + r.error + ")"));
        }
    });
}

void ScoreBoard::askTicket(int mode) {
    auto& e = gp::E();
    askingTicket[mode] = true;
    gp::HttpRequest req = request(gameConfig(e), serverUrl(gameConfig(e), "seeds", "HighScore" + std::to_string(mode + 1)), kCheckReplyMaxBytes);
    req.method = "POST";
    req.body = "{}";
    gp::Ref<ScoreBoard> self(this);
    e.http->send(std::move(req), [self, mode](const gp::HttpReply& r) {
        ScoreBoard* b = self.get();
        if (!b) return;
        b->askingTicket[mode] = false;
        auto& e = gp::E();
        SeedTicket t;
        if (r.received && r.status == 201 && readSeedTicket(r.body, std::chrono::system_clock::now(), &t)) {
            b->tickets[mode] = t;
            return;
        }
        b->askTicketAfter[mode] = e.clock.time + kTicketRetrySeconds;
        e.log.error("score board: no seed ticket for HighScore" + std::to_string(mode + 1) + " (" +
                    (!r.received ? r.error
                                 : r.status == 201 ? "a reply that is not a ticket: " + gp::Http::logExcerpt(r.body, gameConfig(e).secrets())
                                                   : "HTTP " + std::to_string(r.status)) +
                    "); the next run is an offline run unless one comes in time");
    });
}

void ScoreBoard::Update() {
    auto& e = gp::E();
    if (!configured(gameConfig(e))) return;
    if (newest.state == BestOnBoard::State::Checking && !pollOnItsWay && pollsDone < kPollsMax &&
        e.clock.time >= nextPollAt && watchedAt >= 0 && e.clock.time - watchedAt <= kWatchedRecently)
        pollNewest();
    // The chosen mode's ticket, asked for while no run is being played.
    GameManager* gm = GameManager::instance();
    if (!ticketsWanted() || !gm || !validMode(gm->mode) || Replays::get().playing()) return;
    if (gm->runPanel && gm->runPanel->activeInHierarchy()) return;
    const int m = gm->mode;
    if (tickets[m] && std::chrono::system_clock::now() >= tickets[m]->usableUntil) tickets[m].reset();
    if (!tickets[m] && !askingTicket[m] && e.clock.time >= askTicketAfter[m]) askTicket(m);
}

void setSeedTicketsWanted(bool wanted) { ticketsWanted() = wanted; }

std::optional<SeedTicket> takeSeedTicket(int mode) {
    if (!validMode(mode) || !ticketsWanted() || !configured(gameConfig())) return std::nullopt;
    ScoreBoard* b = ScoreBoard::instance();
    std::optional<SeedTicket> t = b ? std::move(b->tickets[mode]) : std::nullopt;
    if (b) b->tickets[mode].reset();
    if (t && std::chrono::system_clock::now() < t->usableUntil) {
        gp::E().log.info("score board: the run plays the board's seed ticket");
        return t;
    }
    gp::E().log.info("score board: no seed ticket of the board in time; the run plays a seed of its own (an offline run)");
    return std::nullopt;
}

bool readSeedTicket(const std::string& body, std::chrono::system_clock::time_point now, SeedTicket* out) {
    nlohmann::json j;
    try {
        j = gp::parseJson(body, {.maxBytes = kCheckReplyMaxBytes});
    } catch (const gp::JsonError&) {
        return false;
    }
    if (!j.is_object()) return false;
    auto text = [&](const char* k) {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string seed = text("seed"), ticket = text("ticket"), expires = text("expiresAt");
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), v);
    if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size()) return false;
    if (ticket.size() < 16 || ticket.size() > 64 ||
        !std::all_of(ticket.begin(), ticket.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; }))
        return false;
    // "2027-01-04T11:00:00.000Z": UTC, fractions of a second ignored.
    std::tm tm{};
    char zone = 0;
    int used = 0;
    if (std::sscanf(expires.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec, &used) != 6)
        return false;
    size_t rest = (size_t)used;
    if (rest < expires.size() && expires[rest] == '.')
        for (++rest; rest < expires.size() && std::isdigit((unsigned char)expires[rest]);) ++rest;
    zone = rest < expires.size() ? expires[rest] : 0;
    if (zone != 'Z' || rest + 1 != expires.size()) return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t at = timegm(&tm);
    if (at == (std::time_t)-1) return false;
    // Seconds left, counted before any clock type holds them (a date centuries ahead would
    // overflow one), and at most a week: no ticket is kept longer.
    const long long leftSeconds = (long long)at - (long long)std::chrono::system_clock::to_time_t(now);
    if (leftSeconds <= 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(std::min<long long>(leftSeconds, 7 * 24 * 3600)));
    const auto expiresAt = now + left;
    const auto margin = std::min<std::chrono::system_clock::duration>(std::chrono::minutes(10), left / 2);
    *out = SeedTicket{v, ticket, expiresAt - margin};
    return true;
}

const std::vector<HighScoreRecord>& registeredHighScores() { return records(); }

namespace {
std::function<std::vector<ScoreRow>(const std::string&, int)>& testAnswer() {
    static std::function<std::vector<ScoreRow>(const std::string&, int)> f;
    return f;
}
}  // namespace

void setScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string&, int)> answer) {
    testAnswer() = std::move(answer);
}

void queryHighScores(const std::string& className, int limit, ScoreQueryDone done, bool offline) {
    auto& e = gp::E();
    // The answer always comes in a later frame, as a reply from the network does.
    if (auto& answer = testAnswer()) {
        std::vector<ScoreRow> rows = offline ? std::vector<ScoreRow>{} : answer(className, limit);
        if ((int)rows.size() > limit) rows.resize(limit);
        e.tweens->delayedCall(0, [done, rows] { done(true, rows); });
        return;
    }
    ScoreBoard* b = ScoreBoard::instance();
    if (!b) {
        e.tweens->delayedCall(0, [done] { done(false, {}); });
        return;
    }
    b->store().query(className, limit, std::move(done), offline);
}

void fetchRun(const std::string& className, const std::string& id, std::function<void(bool, const std::string&)> done) {
    auto& e = gp::E();
    if (!configured(gameConfig(e)) || id.empty()) {
        e.tweens->delayedCall(0, [done] { done(false, {}); });
        return;
    }
    gp::HttpRequest req = request(gameConfig(e), serverUrl(gameConfig(e), "runs", className) + "/" + gp::Http::escape(id), kRunReplyMaxBytes);
    e.http->send(std::move(req), [done](const gp::HttpReply& r) {
        std::string replay;
        if (r.status == 200) {
            try {
                nlohmann::json j = gp::parseJson(r.body, {.maxBytes = kRunReplyMaxBytes});
                if (j.is_object() && j.contains("Replay") && j["Replay"].is_string()) replay = j["Replay"].get<std::string>();
            } catch (const gp::JsonError&) {
            }
        }
        if (replay.empty()) gp::E().log.error("score board: the run of a listed record cannot be had (HTTP " + std::to_string(r.status) + ")");
        done(!replay.empty(), replay);
    });
}

bool readScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows, std::string* why) {
    rows->clear();
    nlohmann::json j;
    try {
        j = gp::parseJson(body, {.maxBytes = kScoreListMaxBytes});
    } catch (const gp::JsonError& ex) {
        *why = ex.what();
        return false;
    }
    if (!j.is_object() || !j.contains("results") || !j["results"].is_array()) {
        *why = "no \"results\" list";
        return false;
    }
    for (const auto& o : j["results"]) {
        if ((int)rows->size() >= limit) break;
        if (!o.is_object()) continue;
        rows->push_back({o.contains("Score") ? fieldText(o["Score"]) : "", o.contains("Name") ? fieldText(o["Name"]) : "",
                         o.contains("objectId") && o["objectId"].is_string() ? o["objectId"].get<std::string>() : ""});
    }
    return true;
}

}  // namespace grimpaw
