#include "ranking/score_board.h"

#include <nlohmann/json.hpp>

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/json_limits.h"
#include "platform/tween.h"

namespace grimpaw {

namespace {
std::vector<HighScoreRecord>& records() {
    static std::vector<HighScoreRecord> r;
    return r;
}
}  // namespace

namespace {
// The score board is a Parse Server: its REST address and application ID come from the
// configuration (the REST key too, when the server wants one); without them it is not asked.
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

void RegisterHighScore(int mode, const std::string& name, int score) {
    HighScoreRecord rec{"HighScore" + std::to_string(mode + 1), name, score};
    records().push_back(rec);
    auto& e = gp::E();
    e.log.info("score board: new best for " + rec.className + " handed over");
    if (!configured(*e.config)) return;
    gp::HttpRequest req = request(*e.config, classUrl(*e.config, rec.className), kScoreSaveReplyMaxBytes);
    req.method = "POST";
    // Any characters a name holds travel as JSON text (bytes that are not UTF-8 become U+FFFD).
    req.body = nlohmann::json{{"Name", name}, {"Score", score}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string cls = rec.className;
    e.http->send(std::move(req), [cls](const gp::HttpReply& r) {
        // Not awaited and not shown to the player; the log says why, without the name.
        if (!r.received) gp::E().log.error("score board: a new best for " + cls + " was not saved: " + r.error);
        else if (r.status >= 300)
            gp::E().log.error("score board: a new best for " + cls + " was not saved (HTTP " + std::to_string(r.status) + ")");
    });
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
    if (!configured(*e.config)) {
        e.tweens->delayedCall(0, [done] { done(false, {}); });
        return;
    }
    gp::HttpRequest req =
        request(*e.config, classUrl(*e.config, className) + "?order=-Score&limit=" + std::to_string(limit), kScoreListMaxBytes);
    e.http->send(std::move(req), [done, limit](const gp::HttpReply& r) {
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
        rows->push_back({o.contains("Score") ? fieldText(o["Score"]) : "", o.contains("Name") ? fieldText(o["Name"]) : ""});
    }
    return true;
}

}  // namespace grimpaw
