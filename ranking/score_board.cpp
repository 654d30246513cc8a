#include "ranking/score_board.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/json_limits.h"
#include "platform/ref.h"
#include "platform/store.h"
#include "platform/tween.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/phone_web.h"
#endif
#include "replay/best_runs.h"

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
bool configured(const gp::Config& c) { return !c.scoreServerUrl.empty() && !c.scoreAppId.empty(); }

// A request to the server: its keys, the configured timeouts and the reply's size cap.
gp::HttpRequest request(const gp::Config& c, std::string url, size_t maxReplyBytes) {
    gp::HttpRequest req;
    req.url = std::move(url);
    req.headers = {"X-Parse-Application-Id: " + c.scoreAppId, "Content-Type: application/json"};
    if (!c.scoreRestKey.empty()) req.headers.push_back("X-Parse-REST-API-Key: " + c.scoreRestKey);
    req.connectTimeout = c.httpConnectTimeout;
    req.totalTimeout = c.httpTotalTimeout;
    req.maxReplyBytes = maxReplyBytes;
    return req;
}

std::string classUrl(const gp::Config& c, const std::string& className) {
    std::string base = c.scoreServerUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/classes/" + gp::Http::escape(className);
}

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

// What became of a new best sent to the server.
enum class Sent { Taken, Refused, NotTaken };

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
        int64_t id = save().AddRecord(gp::Store::RecordTable::ScoreQueue, rec.className, rec.name, rec.score);
        dropOldestPastCap();
        for (const auto& r : save().Records(gp::Store::RecordTable::ScoreQueue))
            if (r.id == id) send(r);
    }

    void sendWaiting() override {
        for (const auto& r : save().Records(gp::Store::RecordTable::ScoreQueue))
            if (!inFlight_->count(r.id)) send(r);
    }

    void query(const std::string& className, int limit, ScoreQueryDone done) override {
        auto& e = gp::E();
        gp::HttpRequest req =
            request(*e.config, classUrl(*e.config, className) + "?order=-Score&limit=" + std::to_string(limit), kScoreListMaxBytes);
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
            if (!ReadScoreList(r.body, limit, &rows, &why)) {
                e.log.error("score board: the reply is not a list of records (" + why +
                            "): " + gp::Http::logExcerpt(r.body, e.config->secrets()));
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
        gp::HttpRequest req = request(*e.config, classUrl(*e.config, rec.group), kScoreSaveReplyMaxBytes);
        req.method = "POST";
        // Any characters a name holds travel as JSON text (bytes that are not UTF-8 become U+FFFD).
        nlohmann::json body{{"Name", rec.text}, {"Score", rec.number}};
        // The run behind the best, which the server re-simulates before it lists the record.
        if (std::string replay = bestRunTextFor(save(), rec.group, rec.number); !replay.empty()) body["Replay"] = replay;
        req.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        int64_t id = rec.id;
        std::string cls = rec.group;
        gp::Ref<ScoreBoard> board = board_;
        std::shared_ptr<std::set<int64_t>> inFlight = inFlight_;
        e.http->send(std::move(req), [id, cls, board, inFlight](const gp::HttpReply& r) {
            inFlight->erase(id);
            std::string why;
            Sent outcome = judge(r, cls, &why);
            auto& e = gp::E();
            // Never the name in the log.
            if (outcome == Sent::NotTaken) {
                e.log.error("score board: " + why +
                            "; it stays queued and is sent again at the next start or after the server's next reply");
                return;
            }
            if (outcome == Sent::Taken) e.log.info("score board: a new best for " + cls + " was saved as " + why);
            else e.log.error("score board: the server refused a new best for " + cls + " (" + why + "); it is dropped, not sent again");
            // Out of the queue in a commit of its own (a failed one stays pending and is retried
            // with the next save; the row is not sent again meanwhile).
            save().RemoveRecord(gp::Store::RecordTable::ScoreQueue, id);
            save().Flush();
            if (outcome == Sent::Taken)
                if (ScoreBoard* b = board.get()) b->store().sendWaiting();
        });
    }

    // What the reply to a new best of `cls` says, and in `why` the words for the log: the new
    // record's id when taken, the refusal when refused, what happened otherwise.
    static Sent judge(const gp::HttpReply& r, const std::string& cls, std::string* why) {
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
            *why = "HTTP " + std::to_string(r.status) + ": " + gp::Http::logExcerpt(r.body, e.config->secrets());
            return Sent::Refused;
        }
        if (r.status < 200 || r.status >= 300) {
            *why = "a new best for " + cls + " was not saved (HTTP " + std::to_string(r.status) + ")";
            return Sent::NotTaken;
        }
        // Taken only when the reply names the record made: a 200 from anything else (a portal, a
        // proxy's page) is no proof the server has it.
        const nlohmann::json j = saveReplyObject(r.body);
        auto id = j.find("objectId");
        std::string objectId = id != j.end() && id->is_string() ? id->get<std::string>() : std::string();
        if (objectId.empty()) {
            *why = "the server's reply to a new best for " + cls + " names no new record";
            return Sent::NotTaken;
        }
        *why = gp::Http::logExcerpt(objectId, e.config->secrets(), {}, kLoggedIdBytes);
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

    void query(const std::string& className, int limit, ScoreQueryDone done) override {
        std::vector<ScoreRow> rows;
        for (const auto& r : localRows(className)) {
            if ((int)rows.size() >= limit) break;
            rows.push_back({std::to_string(r.number), r.text, {}});
        }
        // In a later frame, as the server's answer comes.
        gp::E().tweens->delayedCall(0, [done, rows] { done(true, rows); });
    }
};

}  // namespace

const gp::Surface<ScoreBoardStart> ScoreBoardStart::kSurface{};

ScoreBoard* ScoreBoard::Instance() {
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
        if (ScoreBoard* b = ScoreBoard::Instance()) b->store().sendWaiting();
    });
#endif
}

ScoreStore& ScoreBoard::store() {
    const gp::Config& c = *gp::E().config;
    std::string want = configured(c) ? c.scoreServerUrl + "\n" + c.scoreAppId : std::string();
    if (!store_ || want != pickedFor_) {
        pickedFor_ = want;
        if (want.empty()) store_ = std::make_shared<LocalStore>();
        else store_ = std::make_shared<ServerStore>(this, inFlight);
        store_->sendWaiting();
    }
    return *store_;
}

void RegisterHighScore(int mode, const std::string& name, int score) {
    HighScoreRecord rec{"HighScore" + std::to_string(mode + 1), name, score};
    records().push_back(rec);
    auto& e = gp::E();
    e.log.info("score board: new best for " + rec.className + " handed over");
    if (ScoreBoard* b = ScoreBoard::Instance()) b->store().add(rec);
    else e.log.error("score board: no scene is loaded, so a new best for " + rec.className + " was not filed");
}

const std::vector<HighScoreRecord>& RegisteredHighScores() { return records(); }

namespace {
std::function<std::vector<ScoreRow>(const std::string&, int)>& testAnswer() {
    static std::function<std::vector<ScoreRow>(const std::string&, int)> f;
    return f;
}
}  // namespace

void SetScoreQueryAnswer(std::function<std::vector<ScoreRow>(const std::string&, int)> answer) {
    testAnswer() = std::move(answer);
}

void QueryHighScores(const std::string& className, int limit, ScoreQueryDone done) {
    auto& e = gp::E();
    // The answer always comes in a later frame, as a reply from the network does.
    if (auto& answer = testAnswer()) {
        std::vector<ScoreRow> rows = answer(className, limit);
        if ((int)rows.size() > limit) rows.resize(limit);
        e.tweens->delayedCall(0, [done, rows] { done(true, rows); });
        return;
    }
    ScoreBoard* b = ScoreBoard::Instance();
    if (!b) {
        e.tweens->delayedCall(0, [done] { done(false, {}); });
        return;
    }
    b->store().query(className, limit, std::move(done));
}

void FetchRun(const std::string& className, const std::string& id, std::function<void(bool, const std::string&)> done) {
    auto& e = gp::E();
    if (!configured(*e.config) || id.empty()) {
        e.tweens->delayedCall(0, [done] { done(false, {}); });
        return;
    }
    std::string base = e.config->scoreServerUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    gp::HttpRequest req = request(*e.config, base + "/runs/" + gp::Http::escape(className) + "/" + gp::Http::escape(id),
                                  kRunReplyMaxBytes);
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

bool ReadScoreList(const std::string& body, int limit, std::vector<ScoreRow>* rows, std::string* why) {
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
