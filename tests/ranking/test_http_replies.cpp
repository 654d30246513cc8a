// Replies from hostile servers: one that accepts and never answers, one that drips a byte at a
// time, one that announces or sends a huge or endless body, lists nested 200,000 deep, broken
// JSON, and hosts that echo the request back. Each request ends within its timeout or at its
// size cap while the frame loop runs on; no key and no delete hash reaches the log. The
// helpers these tests share with the ranking view's live in hostile_servers.h.
#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "harness.h"
#include "hostile_servers.h"
#include "loopback_server.h"
#include "platform/storage/config.h"
#include "platform/core/device.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "ranking/ranking_view.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "results/upload_and_post.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"
#include "ads/banner_ad.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;

namespace {

bool loggedAnySecret(const Harness& h) {
    for (const char* s : {kAppId, kRestKey, kClientId, kDeleteHash})
        if (h.logged(s)) return true;
    return false;
}

// ---- Hostile answers -------------------------------------------------------------------------

std::string head(const std::string& lengthLine, const char* type = "application/json") {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type + "\r\nConnection: close\r\n" + lengthLine + "\r\n";
}

// The header, then one byte every 50 ms of a body it never finishes.
void drip(LoopbackServer& s, int c, const std::string&) {
    if (!s.put(c, head("Content-Length: 1000\r\n"))) return;
    while (!s.stopping && s.put(c, "[")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Announces 50 MB and sends it as fast as the client takes it.
void huge(LoopbackServer& s, int c, const std::string&) {
    if (!s.put(c, head("Content-Length: " + std::to_string(50u << 20) + "\r\n"))) return;
    std::string chunk(64 * 1024, ' ');
    for (size_t sent = 0; sent < (50u << 20) && s.put(c, chunk); sent += chunk.size()) {
    }
}

// A list that never ends: no length, records for ever.
void endless(LoopbackServer& s, int c, const std::string&) {
    if (!s.put(c, head("") + "{\"results\":[")) return;
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += "{\"Name\":\"Mio\",\"Score\":900},";
    while (s.put(c, chunk)) {
    }
}

LoopbackServer::Answer body(std::string text, const char* type = "application/json") {
    return [text, type](LoopbackServer& s, int c, const std::string&) {
        s.put(c, head("Content-Length: " + std::to_string(text.size()) + "\r\n", type) + text);
    };
}

// A record whose "Score" is nested `depth` arrays deep.
std::string deepList(int depth) {
    return "{\"results\":[{\"Name\":\"Deep\",\"Score\":" + std::string(depth, '[') + std::string(depth, ']') + "}]}";
}

// Echoes the request (its line, headers and body) as the reply's body.
void echo(LoopbackServer& s, int c, const std::string& request) {
    s.put(c, head("Content-Length: " + std::to_string(request.size()) + "\r\n", "text/plain") + request);
}

// A loopback port whose listen queue is full: the connection is never made (SYNs go unanswered).
struct NeverAccepts {
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
    NeverAccepts() {
        listener = bindLoopback(port);
        listen(listener, 0);
        sockaddr_in a = loopbackAddress(port);
        for (int i = 0; i < 4; ++i) {
            int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(f, (sockaddr*)&a, sizeof a);
            fillers.push_back(f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~NeverAccepts() {
        for (int f : fillers) close(f);
        close(listener);
    }
};

struct HostileCase {
    const char* name;
    LoopbackServer::Answer answer;  // empty: a port that never accepts
    const char* logged;             // what the log says about the failure ("a|b": either)
    double within;                  // seconds the failure may take: a timeout, or 0 (at once)
};

const HostileCase kListCases[] = {
    {"Stall", stall, "timed out", kTotalTimeout},
    {"Drip", drip, "timed out", kTotalTimeout},
    // curl words a connect timeout either way, depending on where in the connect it ran out.
    {"NeverAccepts", {}, "Timeout was reached|Connection timeout after", kConnectTimeout},
    {"HugeAnnounced", huge, "larger than 65536 bytes", 0},
    {"Endless", endless, "larger than 65536 bytes", 0},
    {"Nested200000Deep", body(deepList(200000)), "larger than 65536 bytes", 0},
    {"Nested30000DeepWithinTheCap", body(deepList(30000)), "nested deeper than", 0},
    {"BrokenJson", body(R"({"results":[{"Name":"Mio","Score":900},)"), "not a list of records", 0},
    {"Echoing", echo, "not a list of records", 0},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileScoreServer : public testing::TestWithParam<HostileCase> {};

}  // namespace

TEST_P(HostileScoreServer, TheListFailsInTimeWithTheFramesRunningAndTheBoardSaysSo) {
    const HostileCase& c = GetParam();
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<NeverAccepts> closed;
    if (c.answer) server = std::make_unique<LoopbackServer>(c.answer);
    else closed = std::make_unique<NeverAccepts>();
    Board b;
    b.useServer(server ? server->port : closed->port);
    b.openList(1);
    Waited w = stepUntil(b.h, c.within + kSlackSeconds, [&] { return b.h.e().http->pending() == 0; });
    b.h.frames(1);

    ASSERT_EQ(b.h.e().http->pending(), 0u) << "still waiting after " << w.seconds << " s";
    EXPECT_LT(w.seconds, c.within + kSlackSeconds);
    if (c.within > 0) EXPECT_GT(w.seconds, c.within * 0.8) << "ended by its timeout";
    EXPECT_LT(w.longestFrame, kLongestFrameSeconds) << "a frame waited on the network";
    EXPECT_GT(w.frames, 5 * c.within) << "the frame loop kept running";
    bool said = false;
    for (std::string_view rest = c.logged; !said;) {
        size_t bar = rest.find('|');
        said = b.h.logged(std::string(rest.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    EXPECT_TRUE(said) << c.logged << "\n" << testing::PrintToString(b.h.e().log.lines);
    EXPECT_TRUE(b.h.logged("ログ取得失敗"));
    EXPECT_EQ(b.texts(), std::vector<std::string>{"Scores cannot be loaded right now."});
    EXPECT_FALSE(loggedAnySecret(b.h));
    if (server) EXPECT_LT(server->sent.load(), size_t{32} << 20) << "the transfer stopped at its cap";
}

INSTANTIATE_TEST_SUITE_P(Replies, HostileScoreServer, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

TEST(HostileScoreServer, AnEchoedQueryIsLoggedRedactedAndBounded) {
    LoopbackServer server(echo);
    Board b;
    b.useServer(server.port);
    b.openList(2);
    stepUntil(b.h, kSlackSeconds, [&] { return b.h.e().http->pending() == 0; });
    ASSERT_NE(server.request.find(kAppId), std::string::npos) << "the keys went out and came back";
    std::string line;
    for (auto& l : b.h.e().log.lines)
        if (l.find("not a list of records") != std::string::npos) line = l;
    EXPECT_NE(line.find("X-Parse-Application-Id: [hidden]"), std::string::npos) << line;
    EXPECT_NE(line.find("X-Parse-REST-API-Key: [hidden]"), std::string::npos) << line;
    EXPECT_FALSE(loggedAnySecret(b.h));
    EXPECT_LT(line.size(), kHttpLogExcerptBytes + 200);
}

// A new best sent to a host that stalls, or that echoes the keys back, ends within the timeout
// and logs neither key.
TEST(HostileScoreServer, ANewBestToAStalledOrEchoingServerEndsInTimeAndLogsNoKey) {
    const std::pair<LoopbackServer::Answer, bool> cases[] = {{stall, true}, {echo, false}};  // an echo is a 200
    for (auto& [answer, fails] : cases) {
        LoopbackServer server(answer);
        Board b;
        b.useServer(server.port);
        grimpaw::registerHighScore(0, "Mio", 900);
        Waited w = stepUntil(b.h, kTotalTimeout + kSlackSeconds, [&] { return b.h.e().http->pending() == 0; });
        EXPECT_EQ(b.h.e().http->pending(), 0u);
        EXPECT_LT(w.longestFrame, kLongestFrameSeconds);
        EXPECT_EQ(b.h.logged("was not saved"), fails);
        EXPECT_FALSE(loggedAnySecret(b.h));
    }
}

// The list's reader on its own (the fuzzed function): deep, broken and odd texts are refused or
// read without printing anything recursive.
TEST(ScoreListReader, RefusesDeepOrBrokenTextsAndReadsOddFieldsAsText) {
    std::vector<grimpaw::ScoreRow> rows;
    std::string why;
    const std::pair<std::string, const char*> refused[] = {
        {deepList(200000), "larger than"},
        {"{\"results\":[{\"Score\":" + std::string(1000, '[') + std::string(1000, ']') + "}]}", "nested deeper than 64"},
        {"{\"results\": [", "line 1"},
        {"[1,2]", "no \"results\" list"},
        {"{\"results\": {}}", "no \"results\" list"},
        {"", "line 1"},
    };
    for (auto& [text, reason] : refused) {
        EXPECT_FALSE(grimpaw::readScoreList(text, 60, &rows, &why)) << text.substr(0, 40);
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
    ASSERT_TRUE(grimpaw::readScoreList(R"({"results":[{"Name":"Mio","Score":900},7,{"Name":{"a":[1]},"Score":[[900]]},)"
                                       R"({"Name":true,"Score":1.5},{"Score":"12"},{"Name":"Over","Score":1}]})",
                                       4, &rows, &why));
    ASSERT_EQ(rows.size(), 4u) << "at most the limit; a record that is not an object is skipped";
    EXPECT_EQ(rows[0].score + "|" + rows[0].name, "900|Mio");
    EXPECT_EQ(rows[1].score + "|" + rows[1].name, "|") << "an array or object is no field's text";
    EXPECT_EQ(rows[2].score + "|" + rows[2].name, "1.5|true");
    EXPECT_EQ(rows[3].score + "|" + rows[3].name, "12|");
}

TEST(LogExcerpt, HidesSecretsAndNamedValuesAndStaysBounded) {
    const std::vector<std::string> secrets{"abc123", "k y/z"};
    struct Case {
        std::string body;
        size_t max;
        std::string want;
    };
    const Case cases[] = {
        {"AUTHORIZATION: Client-ID abc123\r\nX: 1", 400, "AUTHORIZATION: Client-ID [hidden]  X: 1"},
        {"key=k%20y%2Fz&k y/z", 400, "key=[hidden]&[hidden]"},
        {"<data><deletehash>Xy9</deletehash><link>https://i/a.jpg</link></data>", 400,
         "<data><deletehash>[hidden]</deletehash><link>https://i/a.jpg</link></data>"},
        {R"({"data":{"DeleteHash": "Xy9","id":"q"}})", 400, R"({"data":{"DeleteHash": "[hidden]","id":"q"}})"},
        {"<data deletehash=\"Xy9\"/>", 400, "<data deletehash=\"[hidden]\"/>"},
        // A secret that starts inside the excerpt is hidden whole, though the excerpt ends in it.
        {"0123456789abc123tail", 12, "0123456789[h... (20 bytes)"},
        // A value that runs past the end of the excerpt is hidden too.
        {"<deletehash>" + std::string(100, 'Q') + "</deletehash>", 24, "<deletehash>[hidden]</de... (125 bytes)"},
        // Cut on a character boundary: "ね" is three bytes.
        {"abねこ", 4, "ab... (8 bytes)"},
        {std::string(10u << 20, 'x'), 8, "xxxxxxxx... (10485760 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Http::logExcerpt(c.body, secrets, {"deletehash"}, c.max), c.want) << c.body.substr(0, 60);
}

// ---- The image host ---------------------------------------------------------------------------

namespace {

struct Share {
    Harness h{{}, 7, true};
    explicit Share(int port) {
        auto& c = grimpaw::gameConfig(h.e());
        c.imageHostUrl = "http://127.0.0.1:" + std::to_string(port);
        c.imageClientId = kClientId;
        c.scoreAppId = kAppId;
        c.scoreRestKey = kRestKey;
        c.webIntentUrl = "https://post.example";
        useTestLimits(c);
        h.load("Game");
        h.frames(1);
    }
    Waited press() {
        h.find("Ads")->get<grimpaw::BannerAd>()->removeBanner();
        h.find("Title")->SetActive(false);
        h.find("Results")->SetActive(true);
        h.frames(1);
        h.tap(h.find("Results/Buttons/Share"));
        return stepUntil(h, kTotalTimeout + kSlackSeconds, [&] { return !h.e().device->openedURLs.empty(); });
    }
};

// An image host that echoes the request's line and headers (and the start of its body) inside
// an ordinary reply with a delete hash.
void echoingImageHost(LoopbackServer& s, int c, const std::string& request) {
    std::string seen = request.substr(0, request.find("\r\n\r\n") + 4 + 200);
    std::string escaped;
    for (char ch : seen) escaped += ch == '<' ? "&lt;" : ch == '&' ? "&amp;" : std::string(1, ch);
    std::string xml = "<?xml version=\"1.0\"?><data success=\"1\"><deletehash>" + std::string(kDeleteHash) +
                      "</deletehash><echo>" + escaped + "</echo><link>https://img.example/AbC.jpg</link></data>";
    s.put(c, head("Content-Length: " + std::to_string(xml.size()) + "\r\n", "text/xml") + xml);
}

}  // namespace

TEST(HostileImageHost, AnEchoingHostPutsNoKeyAndNoDeleteHashInTheLog) {
    LoopbackServer host(echoingImageHost);
    Share s(host.port);
    s.press();
    ASSERT_EQ(s.h.e().device->openedURLs.size(), 1u);
    EXPECT_NE(s.h.e().device->openedURLs[0].find(Http::escape("https://img.example/AbC")), std::string::npos)
        << "the reply is read as before";
    ASSERT_NE(host.request.find(std::string("Client-ID ") + kClientId), std::string::npos);
    EXPECT_TRUE(s.h.logged("Data: <?xml"));
    EXPECT_TRUE(s.h.logged("<deletehash>[hidden]</deletehash>"));
    EXPECT_TRUE(s.h.logged("Client-ID [hidden]")) << "the echoed header was within the excerpt, and hidden";
    EXPECT_FALSE(loggedAnySecret(s.h));
}

TEST(HostileImageHost, AStalledOrEndlessReplyEndsInTimeAndThePostGoesWithoutALink) {
    const std::pair<LoopbackServer::Answer, const char*> cases[] = {{stall, "timed out"}, {endless, "larger than 16384 bytes"}};
    for (auto& [answer, why] : cases) {
        LoopbackServer host(answer);
        Share s(host.port);
        Waited w = s.press();
        ASSERT_EQ(s.h.e().device->openedURLs.size(), 1u) << why;
        EXPECT_EQ(s.h.e().device->openedURLs[0].find("img.example"), std::string::npos);
        EXPECT_LT(w.seconds, kTotalTimeout + kSlackSeconds) << why;
        EXPECT_TRUE(s.h.logged(why)) << why;
        EXPECT_LT(host.sent.load(), size_t{32} << 20);
        EXPECT_FALSE(loggedAnySecret(s.h));
    }
}

// ---- Limits every request carries ------------------------------------------------------------

TEST(HttpLimits, ARequestWithoutItsLimitsIsNotSent) {
    Harness h;
    for (auto limits : {std::tuple{0.0, 1.0, size_t{1}}, std::tuple{1.0, 0.0, size_t{1}}, std::tuple{1.0, 1.0, size_t{0}}}) {
        HttpRequest req;
        req.url = "http://127.0.0.1:9/";
        std::tie(req.connectTimeout, req.totalTimeout, req.maxReplyBytes) = limits;
        HttpReply got;
        bool done = false;
        h.e().http->send(req, [&](const HttpReply& r) {
            got = r;
            done = true;
        });
        h.frames(1);
        EXPECT_TRUE(done);
        EXPECT_FALSE(got.received);
        EXPECT_NE(got.error.find("without its time and size limits"), std::string::npos) << got.error;
    }
}

TEST(HttpLimits, TheTimeoutsComeFromTheConfigurationAndABadValueKeepsTheDefault) {
    Harness h;
    std::string path = h.dataDir + "/limits.json";
    const std::tuple<const char*, double, double, bool> cases[] = {
        {R"({"httpConnectTimeout": 2, "httpTotalTimeout": 7.5})", 2, 7.5, false},
        {R"({"httpConnectTimeout": "2", "httpTotalTimeout": -1})", 5, 15, true},
        {R"({"httpConnectTimeout": 0, "httpTotalTimeout": 1e9})", 5, 15, true},
        {R"({})", 5, 15, false},
    };
    for (auto [json, connect, total, complaint] : cases) {
        std::ofstream(path) << json;
        grimpaw::GameConfig c;
        h.e().log.lines.clear();
        c.load(path, h.e().log);
        EXPECT_EQ(c.httpConnectTimeout, connect) << json;
        EXPECT_EQ(c.httpTotalTimeout, total) << json;
        EXPECT_EQ(h.logged("should be a number of seconds"), complaint) << json;
    }
}

// A line break in a key would end its header and start one the game never wrote: such a value is
// not used (the log names the key, never the value), and the client sends no request that holds one.
TEST(HeaderInjection, AControlCharacterInAKeyIsRefusedByNameAndNoRequestCarriesOne) {
    Harness h;
    std::string path = h.dataDir + "/keys.json";
    std::ofstream(path) << R"({"scoreServerUrl": "http://127.0.0.1:9/parse", "scoreAppId": "app\r\nX-Injected: 1",)"
                           R"( "imageHostUrl": "http://127.0.0.1:9/\u0000x", "hashtags": "Grimpaw"})";
    EnvVar rest("GRIMPAW_SCORE_REST_KEY", "key\nX-Injected: 2");
    EnvVar image("GRIMPAW_IMAGE_CLIENT_ID", "fine-id");
    grimpaw::GameConfig c;
    h.e().log.lines.clear();
    c.load(path, h.e().log);
    EXPECT_EQ(c.scoreAppId, "");
    EXPECT_EQ(c.scoreRestKey, "");
    EXPECT_EQ(c.imageHostUrl, grimpaw::GameConfig{}.imageHostUrl) << "back to its default";
    EXPECT_EQ(c.scoreServerUrl, "http://127.0.0.1:9/parse");
    EXPECT_EQ(c.imageClientId, "fine-id");
    EXPECT_TRUE(h.logged("config: 'scoreAppId' holds a control character"));
    EXPECT_TRUE(h.logged("config: the environment's GRIMPAW_SCORE_REST_KEY holds a control character"));
    EXPECT_TRUE(h.logged("config: 'imageHostUrl' holds a control character"));
    EXPECT_FALSE(h.logged("X-Injected")) << "never the value";

    // The client itself: a header line or an address holding a control character is not sent.
    LoopbackServer server("{}", "application/json");
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/";
    const std::pair<std::string, std::string> requests[] = {
        {url, "X-Parse-Application-Id: app\r\nX-Injected: 1"},
        {url + "a\r\nX-Injected: 1", "X-Parse-Application-Id: app"},
        {url, std::string("X-Parse-REST-API-Key: k\0ey", 26)},
    };
    for (auto& [address, header] : requests) {
        HttpRequest req;
        req.url = address;
        req.headers = {header};
        req.connectTimeout = req.totalTimeout = 2;
        req.maxReplyBytes = 1024;
        HttpReply got;
        bool done = false;
        h.e().http->send(req, [&](const HttpReply& r) {
            got = r;
            done = true;
        });
        h.frames(1);
        EXPECT_TRUE(done);
        EXPECT_FALSE(got.received);
        EXPECT_NE(got.error.find("control character"), std::string::npos) << got.error;
        EXPECT_EQ(got.error.find("Injected"), std::string::npos);
    }
    EXPECT_TRUE(server.request.empty()) << "nothing reached the server";
}
