// The score board's two stores as a player meets them: without a server, new bests go to a local
// board in the save and the ranking lists it; with one, a new best waits in the save's queue until
// the server has it: a server that is down, refuses for a while, stalls, or a game killed before
// the reply loses nothing, and nothing arrives twice. The save's record tables underneath.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "harness.h"
#include "loopback_server.h"
#include "ranking_view_harness.h"
#include "ranking/board_name.h"
#include "replay/best_runs.h"
#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "platform/core/base64.h"
#include "platform/core/ui.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/storage/config.h"
#include "platform/storage/store.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "replay/replay_watch.h"
#include "state/number_format.h"
#include "state/game_manager.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;
using Table = gp::Store::RecordTable;

namespace {

const char* const kAppId = "grimpaw-app";

// A score board server on the loopback for many requests, each on a connection of its own:
// `answer` gives the reply to each request (numbered from 0); a reply marked `hold` waits until
// release() before it is sent. Keeps every request the game sends it (those with the game's
// application id); anything else that reaches the port (another program on the machine) is
// answered 404 and not kept. Listens on a free port, or on the port of a server that was down
// (`down`'s socket taken over, so the port is never free in between).
class BoardServer {
public:
    struct Reply {
        std::string status = "201 Created";
        std::string body = R"({"objectId":"aB3dE5gH7j","createdAt":"2026-12-23T00:00:00.000Z"})";
        bool hold = false;
    };
    using Answer = std::function<Reply(const std::string& request, int n)>;

    explicit BoardServer(Answer answer) : answer_(std::move(answer)) {
        int bound = 0;
        fd_ = bindLoopback(bound);
        EXPECT_NE(bound, 0);
        start();
    }
    BoardServer(Answer answer, RefusingPort& down) : answer_(std::move(answer)) {
        fd_ = down.takeSocket();
        start();
        EXPECT_EQ(port, down.port);
    }
    ~BoardServer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
            for (int c : clients_) shutdown(c, SHUT_RDWR);
        }
        cv_.notify_all();
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        acceptor_.join();
        for (auto& t : workers_) t.join();
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }
    // The requests whose first line starts with `start` ("POST /parse/classes/", "GET ").
    std::vector<std::string> requests(const std::string& start) {
        std::vector<std::string> out;
        for (auto& r : requests())
            if (r.rfind(start, 0) == 0) out.push_back(r);
        return out;
    }
    // The new bests the game sent (creates of records).
    std::vector<std::string> creates() { return requests(kCreate); }
    static constexpr const char* kCreate = "POST /parse/classes/";
    int port = 0;

private:
    void start() {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd_, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
        EXPECT_EQ(listen(fd_, 16), 0);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    void acceptLoop() {
        for (;;) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard<std::mutex> lock(m_);
            if (stopping_) {
                close(c);
                return;
            }
            clients_.push_back(c);
            workers_.emplace_back([this, c] { serve(c); });
        }
    }
    void serve(int c) {
        std::string in;
        readHttpRequest(c, in);
        size_t head = in.find("\r\n\r\n");
        bool ours = in.substr(0, head).find(std::string("\r\nX-Parse-Application-Id: ") + kAppId + "\r\n") != std::string::npos;
        int n = -1;
        if (ours) {
            std::lock_guard<std::mutex> lock(m_);
            n = (int)requests_.size();
            requests_.push_back(in);
        }
        Reply r = ours ? answer_(in, n) : Reply{"404 Not Found", R"({"error":"not this test's"})"};
        if (r.hold) {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return released_ || stopping_; });
        }
        std::string out = "HTTP/1.1 " + r.status + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(r.body.size()) + "\r\n\r\n" + r.body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        std::lock_guard<std::mutex> lock(m_);
        shutdown(c, SHUT_RDWR);
    }
    Answer answer_;
    int fd_ = -1;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
    std::vector<std::string> requests_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool released_ = false;
};

std::string freshSave() { return savedDir({{"SUB", 1}, {"STARTSUB", 1}, {"STORY", 1}}); }

std::string loopbackUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/parse"; }

// One launch of the game on the save folder `dir`: with the score board server at `port` on the
// loopback, or with none configured (0); or at `url` with the keys of the environment. The main
// scene is loaded and its first frame run.
struct Launch {
    Harness h;
    Launch(const std::string& dir, int port, bool draw = false) : Launch(dir, port ? loopbackUrl(port) : "", port != 0, draw) {}
    Launch(const std::string& dir, const std::string& url, bool testKeys = false, bool draw = false) : h(dir, 7, draw) {
        auto& c = grimpaw::gameConfig(h.e());
        c.scoreServerUrl = url;
        if (testKeys) {
            c.scoreAppId = kAppId;
            c.scoreRestKey = "rest-key";
        }
        c.httpConnectTimeout = 2;
        c.httpTotalTimeout = 4;
        h.load("Game");
        h.frames(1);
    }
    // A run of mode `mode` ends with `score` for `name`: the results screen files it (a new best
    // when it reaches the mode's stored best) and saves its table. The main scene is loaded
    // again first, as the return from the last results does.
    void runEnds(int mode, int score, const std::string& name) {
        h.load("Game");
        h.frames(1);
        GameManager* gm = GameManager::instance();
        gm->mode = mode;
        gm->score = score;
        gm->playTime = 30;
        gm->playerName = name;
        h.find("Title")->SetActive(false);
        h.find("Results")->SetActive(true);
        h.frames(1);
    }
    // Steps frames in real time until the network is idle (or `seconds` pass).
    void settle(double seconds = 6) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (h.e().http->pending() && std::chrono::steady_clock::now() < until) {
            h.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h.frames(1);
    }
    // Steps frames in real time until `done` holds (or `seconds` pass).
    bool stepUntil(const std::function<bool()>& done, double seconds = 6) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            h.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The ranking view's list of mode number `num` (1..4), as its rows' plain texts.
    std::vector<std::string> list(int num) {
        if (h.find("Ranking")->activeSelf() && h.find("Ranking/Board/List")->activeSelf()) h.tap(h.find("Ranking/Back"));
        h.frames(1);
        h.find("Title")->SetActive(true);
        h.find("Results")->SetActive(false);
        h.tap(h.find("Title/Buttons/Ranking"));
        h.frames(1);
        h.tap(h.find("Ranking/Tabs/Btn" + std::to_string(num)));
        // Until the rows are in, or nothing is on its way any more (a send may stay on its way).
        auto& rows = h.find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>()->nodes;
        h.frames(2);
        stepUntil([&] { return !rows.empty() || h.e().http->pending() == 0; });
        std::vector<std::string> out;
        for (GameObject* o : rows) {
            std::string t = o->find("Text")->get<Label>()->text;
            if (!t.empty()) out.push_back(t);  // the separators
        }
        return out;
    }
    std::vector<Store::Record> queue() { return h.e().store->Records(Table::ScoreQueue); }
    // Where the list of mode number `num` shows a record named `name` ("online", "offline", or ""
    // when it does not within `seconds`): the view is opened again every second until it does.
    // Fails the test when it shows it more than once.
    std::string listedUntil(int num, const std::string& name, double seconds) {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);;) {
            int listed = 0;
            std::string where;
            bool offline = false;
            for (auto& row : list(num)) {
                if (row.find("Offline runs") != std::string::npos) offline = true;
                if (row.find("<noparse>" + name + "</noparse>") != std::string::npos) {
                    ++listed;
                    where = offline ? "offline" : "online";
                }
            }
            EXPECT_LE(listed, 1) << "listed once";
            if (listed || std::chrono::steady_clock::now() >= until) return where;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    // Rows and lines on the ranking view's list now.
    size_t list1Rows() { return h.find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>()->nodes.size(); }
};

// The JSON body of an HTTP request.
nlohmann::json bodyOf(const std::string& request) { return nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4)); }

BoardServer::Reply listReply() { return {"200 OK", R"({"results":[{"Name":"Mio","Score":900}]})"}; }

// The first line of an HTTP request.
std::string firstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// A replay of mode `mode` that recorded `score`, as the save keeps a best run (base64): what a
// new best of that mode and score is sent with.
std::string keptRun(int mode, int score, uint64_t seed = 1) {
    grimpaw::Replay r;
    r.mode = mode;
    r.score = score;
    r.seed = seed;
    return gp::toBase64(grimpaw::encodeReplay(r));
}

// A seed ticket as the board issues it, expiring in an hour.
std::string ticketReply(const std::string& seed, const std::string& ticket) {
    auto at = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + std::chrono::hours(1));
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&at));
    return nlohmann::json{{"seed", seed}, {"ticket", ticket}, {"expiresAt", when}}.dump();
}
// A new best sent (seed tickets are asked with a POST too).
bool isPost(const std::string& req) { return req.rfind(BoardServer::kCreate, 0) == 0; }

}  // namespace

// ---- the local board ---------------------------------------------------------------------------

TEST(LocalBoard, WithoutAServerNewBestsAreListedFromTheSaveDenselyNumberedSixtyAtMost) {
    std::string dir = freshSave();
    {
        Launch a(dir, 0);
        a.runEnds(0, 900, "Mio");
        a.runEnds(0, 900, "<b>Rei</b>");  // a tie with the best is a new best
        a.runEnds(0, 500, "Low");         // not a best: not listed
        a.runEnds(0, 1200, "ねこ");
        // Earlier bests of mode 2: more than a list shows.
        for (int i = 0; i < 70; ++i) grimpaw::registerHighScore(1, "P" + std::to_string(i), 1000 - (i / 2) * 10);
        a.h.e().store->Flush();
        EXPECT_EQ(a.h.e().http->pending(), 0u) << "no server is asked";
    }
    const char* shots = std::getenv("GRIMPAW_TEST_SHOTS");
    Launch b(dir, 0, shots != nullptr);  // the next start
    EXPECT_EQ(b.list(1), (std::vector<std::string>{
                             "No.1　<noparse>ねこ</noparse>\n<color=#FFC7C7><size=50>1,200</size></color>",
                             "No.2　<noparse>Mio</noparse>\n<color=#fdffd9><size=50>900</size></color>",
                             "No.2　<noparse><b>Rei</b></noparse>\n<color=#fdffd9><size=50>900</size></color>"}));
    auto two = b.list(2);
    ASSERT_EQ(two.size(), 60u);
    EXPECT_EQ(two[0], "No.1　<noparse>P0</noparse>\n<color=#FFC7C7><size=50>1,000</size></color>");
    EXPECT_EQ(two[1], "No.1　<noparse>P1</noparse>\n<color=#FFC7C7><size=50>1,000</size></color>");
    EXPECT_EQ(two[2], "No.2　<noparse>P2</noparse>\n<color=#fdffd9><size=50>990</size></color>");
    EXPECT_EQ(two[4].substr(0, 7), "No.3　");
    EXPECT_EQ(two[59], "No.30　<noparse>P59</noparse>\n<size=50>710</size>");
    if (shots) {
        std::filesystem::create_directories(shots);
        b.h.e().renderer->drawFrame(b.h.e());
        EXPECT_TRUE(b.h.e().renderer->savePNG(std::string(shots) + "/ranking_local_board.png"));
    }
    EXPECT_TRUE(b.list(3).empty());
    EXPECT_FALSE(b.h.logged("ログ取得失敗"));
    size_t kept = 0;
    for (auto& r : b.h.e().store->Records(Table::ScoreBoard)) kept += r.group == "HighScore2";
    EXPECT_EQ(kept, 60u) << "the save keeps what a list shows";
    EXPECT_TRUE(b.queue().empty()) << "nothing waits for a server";
}

// ---- the queue for the server ------------------------------------------------------------------

TEST(ServerQueue, ABestMadeWhileTheServerIsDownArrivesOnceWhenItIsUp) {
    std::string dir = freshSave();
    RefusingPort down;  // the server is down: its address refuses, and stays this test's
    const int port = down.port;
    {
        Launch a(dir, port);
        a.runEnds(2, 4321, "Mio");
        a.settle();
        EXPECT_TRUE(a.h.logged("it stays queued"));
        ASSERT_EQ(a.queue().size(), 1u);
    }
    BoardServer server([](const std::string& req, int) { return isPost(req) ? BoardServer::Reply{} : listReply(); }, down);
    {
        Launch b(dir, port);  // the server is up: the next start sends it
        b.settle();
        auto posts = server.creates();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].rfind("POST /parse/classes/HighScore3 HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(bodyOf(posts[0]), (nlohmann::json{{"Name", "Mio"}, {"Score", 4321}}));
        EXPECT_TRUE(b.queue().empty());
        EXPECT_TRUE(b.h.logged("was saved as aB3dE5gH7j"));
        b.list(1);  // another successful reply sends nothing more
    }
    Launch c(dir, port);
    c.settle();
    EXPECT_TRUE(c.queue().empty());
    EXPECT_EQ(server.creates().size(), 1u) << "arrived once";
}

TEST(ServerQueue, ARefusedOrStalledBestWaitsForTheNextSuccessfulReplyAndIsNeverSentTwiceAtOnce) {
    // The first new best meets a 503; the lists answer; the resend stalls until released.
    std::atomic<int> posts{0};
    BoardServer server([&](const std::string& req, int) {
        if (!isPost(req)) return listReply();
        ++posts;
        if (posts.load() == 1) return BoardServer::Reply{"503 Service Unavailable", R"({"error":"busy"})"};
        return BoardServer::Reply{.hold = true};
    });
    Launch a(freshSave(), server.port);
    a.runEnds(0, 900, "Mio");
    a.settle();
    EXPECT_TRUE(a.h.logged("a new best for HighScore1 was not saved (HTTP 503); it stays queued"));
    ASSERT_EQ(a.queue().size(), 1u);

    a.list(1);  // a successful reply: the waiting best goes again, once
    ASSERT_TRUE(a.stepUntil([&] { return server.creates().size() == 2; }));
    a.h.tap(a.h.find("Ranking/Back"));
    a.list(2);  // another success while that send is on its way: not sent again
    a.h.frames(10);
    EXPECT_EQ(server.creates().size(), 2u);
    EXPECT_EQ(a.queue().size(), 1u);

    server.release();
    a.settle();
    EXPECT_TRUE(a.queue().empty());
    EXPECT_EQ(server.creates().size(), 2u);
    EXPECT_EQ(bodyOf(server.creates()[1]), (nlohmann::json{{"Name", "Mio"}, {"Score", 900}}));
}

TEST(ServerQueue, ARefusalOfTheRecordDropsItWithALogLineAndOtherRefusalsKeepIt) {
    const struct {
        const char* status;
        const char* body;
        bool dropped;
        const char* logged;
    } cases[] = {
        {"400 Bad Request", R"({"code":142,"error":"Name is 1 to 10 characters"})", true,
         "the server refused a new best for HighScore1 (HTTP 400: {\"code\":142,\"error\":\"Name is 1 to 10 characters\"}); it is dropped"},
        {"413 Payload Too Large", R"({"code":142,"error":"too large"})", true, "(HTTP 413: "},
        // Sent again after a lost reply: the board has it already, which is what was wanted.
        {"400 Bad Request", R"({"code":137,"error":"A duplicate value for a field with unique values was provided"})", true,
         "a new best for HighScore1 was saved as a record it already had"},
        {"429 Too Many Requests", R"({"error":"slow down"})", false, "a new best for HighScore1 was not saved (HTTP 429); it stays queued"},
        {"403 Forbidden", R"({"error":"unauthorized"})", false, "a new best for HighScore1 was not saved (HTTP 403); it stays queued"},
        {"200 OK", "<html>Sign in to the hotel network</html>", false, "the server's reply to a new best for HighScore1 names no new record; it stays queued"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        BoardServer server([&](const std::string& req, int) {
            return isPost(req) ? BoardServer::Reply{c.status, c.body} : listReply();
        });
        std::string dir = freshSave();
        {
            Launch a(dir, server.port);
            a.runEnds(0, 900, "Mio");
            a.settle();
            EXPECT_TRUE(a.h.logged(c.logged)) << testing::PrintToString(a.h.e().log.lines);
            EXPECT_EQ(a.queue().size(), c.dropped ? 0u : 1u);
        }
        Launch b(dir, server.port);
        b.settle();
        EXPECT_EQ(server.creates().size(), c.dropped ? 1u : 2u) << "sent again at the next start only if kept";
    }
}

TEST(ServerQueue, AGameKilledBetweenTheResultsAndTheReplyLosesNothing) {
    std::string dir = freshSave();
    {
        // The server takes the request and never answers; the game is killed meanwhile.
        BoardServer stalled([](const std::string&, int) { return BoardServer::Reply{.hold = true}; });
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child plays until it is killed; it never returns into the test runner.
            try {
                Launch a(dir, stalled.port);
                grimpaw::gameConfig(a.h.e()).httpTotalTimeout = 60;
                a.runEnds(1, 777, "Kuro");
                for (int i = 0; i < 5000; ++i) {
                    a.h.frames(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } catch (...) {
            }
            _exit(3);
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stalled.creates().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        size_t onItsWay = stalled.creates().size();
        // Killed before anything is asserted, so a failure never leaves the child running.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_EQ(onItsWay, 1u) << "the new best was on its way";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    BoardServer server([](const std::string&, int) { return BoardServer::Reply{}; });
    Launch b(dir, server.port);  // the next start
    b.settle();
    auto posts = server.creates();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), (nlohmann::json{{"Name", "Kuro"}, {"Score", 777}}));
    EXPECT_TRUE(b.queue().empty());
    EXPECT_EQ(std::get<int>(b.h.e().store->committed().at("HIS21")), 777) << "the best's table was saved with it";
}

TEST(ServerQueue, AQueuedBestKeepsItsOwnRunWhenALaterBestReplacesTheModesKeptRun) {
    std::string dir = freshSave();
    RefusingPort down;
    const int port = down.port;
    {
        Launch a(dir, port);  // offline: both bests wait
        a.h.e().store->SetString(grimpaw::kBestRunKeys[0], keptRun(0, 900));
        a.runEnds(0, 900, "Mio");
        a.h.e().store->SetString(grimpaw::kBestRunKeys[0], keptRun(0, 1200));  // the next best's run replaces it
        a.runEnds(0, 1200, "Mio");
        a.settle();
        ASSERT_EQ(a.queue().size(), 2u);
    }
    BoardServer server([](const std::string& req, int) { return isPost(req) ? BoardServer::Reply{} : listReply(); }, down);
    Launch b(dir, port);
    b.settle();
    std::map<int, std::string> sentRuns;
    for (auto& req : server.creates()) sentRuns[bodyOf(req)["Score"].get<int>()] = bodyOf(req).value("Replay", "");
    EXPECT_EQ(sentRuns, (std::map<int, std::string>{{900, keptRun(0, 900)}, {1200, keptRun(0, 1200)}}));
    EXPECT_TRUE(b.queue().empty());
}

TEST(ServerQueue, ServerErrorsKeepABestForAFewTriesOnlyAndServiceUnavailableNeverCounts) {
    for (const char* status : {"500 Internal Server Error", "503 Service Unavailable"}) {
        SCOPED_TRACE(status);
        BoardServer server([&](const std::string& req, int) {
            return isPost(req) ? BoardServer::Reply{status, R"({"code":1,"error":"internal"})"} : listReply();
        });
        std::string dir = freshSave();
        {
            Launch a(dir, server.port);
            a.runEnds(0, 900, "Mio");
            a.settle();
        }
        for (int start = 0; start < grimpaw::kScoreServerErrorsMax + 1; ++start) {
            Launch b(dir, server.port);
            b.settle();
        }
        const bool counts = std::string(status).rfind("500", 0) == 0;
        EXPECT_EQ(server.creates().size(), counts ? (size_t)grimpaw::kScoreServerErrorsMax : (size_t)grimpaw::kScoreServerErrorsMax + 2)
            << "sent once at the results and once at each start while it is kept";
        Launch c(dir, server.port);
        EXPECT_EQ(c.queue().size(), counts ? 0u : 1u);
        if (counts) EXPECT_EQ(bodyOf(server.creates().back()), bodyOf(server.creates().front())) << "the same record each time";
    }
}

// ---- names -------------------------------------------------------------------------------------

TEST(BoardNames, TheBoardsRuleAndTheNameSentForAStoredOne) {
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {"", true},
        {"Mio", true},
        {"ねこ <b>\"x\"", true},
        {"0123456789", true},
        {"01234567890", false},              // 11 code points
        {"ねこねこねこねこねこ", true},        // 10 code points, 30 bytes
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9", true},  // a ZWJ among visible characters
        {std::string("a\0b", 3), false},      // NUL
        {"a\nb", false},
        {"a\x7F", false},                     // DEL
        {"a\xC2\x85", false},                // U+0085, a C1 control
        {"a\xff", false},                     // not UTF-8
        {"\xED\xA0\x80", false},             // a lone surrogate
        {"\xC0\xAF", false},                  // an overlong form
        {" ", false},
        {"\xE3\x80\x80", false},             // U+3000 only
        {"\xE2\x80\x8B\xE2\x80\x8B", false},  // U+200B only
        {"\xCC\x81", false},                  // a combining mark alone
        {" a ", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(grimpaw::nameFitsBoard(c.name), c.fits);
        EXPECT_EQ(grimpaw::boardName(c.name), c.fits ? c.name : std::string());
    }
    const char* noName[] = {"名無し", "No Name", "無名氏", "无名氏", "이름 없음"};
    for (int language = 0; language < 5; ++language) {
        EXPECT_EQ(grimpaw::shownName("", language), noName[language]);
        EXPECT_EQ(grimpaw::shownName("No Name", language), noName[language]) << "as older versions sent it";
        EXPECT_EQ(grimpaw::shownName("Mio", language), "Mio");
    }
}

TEST(BoardNames, AnEmptyOrBrokenNameGoesAsTheEmptyNameAndListsAsNoNameInTheViewersLanguage) {
    BoardServer server([](const std::string& req, int) {
        if (isPost(req)) return BoardServer::Reply{};
        return BoardServer::Reply{"200 OK", R"({"results":[{"Name":"","Score":900},{"Name":"Mio","Score":800}]})"};
    });
    std::string dir = savedDir({{"SUB", 4}, {"STARTSUB", 1}, {"STORY", 1}});
    Launch a(dir, server.port);
    a.runEnds(0, 900, "");
    a.runEnds(0, 1000, std::string("Mi\0o", 4));  // what got HTTP 500 at every start
    a.runEnds(0, 1100, "Rei\r\n");
    a.settle();
    std::vector<std::string> names;
    for (auto& req : server.creates()) names.push_back(bodyOf(req)["Name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(a.queue().empty());
    auto rows = a.list(1);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "No.1　<noparse>이름 없음</noparse>\n<color=#FFC7C7><size=50>900</size></color>");
    EXPECT_EQ(rows[1], "No.2　<noparse>Mio</noparse>\n<color=#fdffd9><size=50>800</size></color>");
}

// ---- the board's check, told on the results screen ---------------------------------------------

TEST(BoardCheck, TheResultsSayWhatBecameOfTheNewBestOnTheBoard) {
    const struct {
        const char* name;
        BoardServer::Reply create;
        std::vector<std::string> checks;  // the replies to GET /records/..., in order (the last repeats)
        std::string finally;              // the label at the end
        bool polled;
    } cases[] = {
        {"ListedAfterItsCheck", {"201 Created", R"({"objectId":"r1","status":"pending"})"},
         {R"({"status":"pending"})", R"({"status":"proven","list":"online"})"}, "On the board!", true},
        {"ListedOffline", {"201 Created", R"({"objectId":"r1","status":"pending"})"},
         {R"({"status":"proven","list":"offline"})"}, "Listed among the offline runs", true},
        {"RefusedByItsCheck", {"201 Created", R"({"objectId":"r1","status":"pending"})"},
         {R"({"status":"refused","reason":"the run does not re-simulate to its score\n<b>"})"},
         "The board refused it: <noparse>the run does not re-simulate to its score <b></noparse>", true},
        {"RefusedAtOnce", {"400 Bad Request", R"({"code":142,"error":"Name differs from the replay's"})"}, {},
         "The board refused it: <noparse>Name differs from the replay's</noparse>", false},
        {"Offline", {"503 Service Unavailable", R"({"error":"busy"})"}, {}, "Not sent yet: it goes once the board answers", false},
        {"StillBeingChecked", {"201 Created", R"({"objectId":"r1","status":"pending"})"}, {R"({"status":"pending"})"},
         "Being checked by the board…", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> checks{0};
        BoardServer server([&](const std::string& req, int) {
            if (isPost(req)) return c.create;
            if (req.rfind("GET /parse/records/HighScore1/r1 ", 0) == 0) {
                int n = checks++;
                return BoardServer::Reply{"200 OK", c.checks[std::min((size_t)n, c.checks.size() - 1)]};
            }
            if (req.rfind("POST /parse/seeds/", 0) == 0) return BoardServer::Reply{"503 Service Unavailable", "{}"};
            return listReply();
        });
        Launch a(freshSave(), server.port);
        a.h.e().store->SetString(grimpaw::kBestRunKeys[0], keptRun(0, 900));
        a.runEnds(0, 900, "Mio");
        Label* label = a.h.find("Results/BoardStatus")->get<Label>();
        std::set<std::string> seen;
        a.stepUntil([&] {
            seen.insert(label->text);
            return label->text == c.finally && a.h.e().http->pending() == 0;
        }, 40);
        EXPECT_EQ(label->text, c.finally);
        if (c.polled) EXPECT_TRUE(seen.count("Being checked by the board…"));
        // The asks are bounded and spaced: a few over a minute at most, however long the results stay.
        a.h.run(120);
        a.settle();
        EXPECT_EQ(label->text, c.finally);
        EXPECT_LE(checks.load(), 6);
        if (c.polled) EXPECT_GE(checks.load(), 1);
        else EXPECT_EQ(checks.load(), 0);
    }
}

// ---- the offline runs --------------------------------------------------------------------------

// A mode's list, then its proven offline runs apart under their header, in each language. With
// GRIMPAW_TEST_SHOTS set to a folder, the list and a results screen with its board label are
// saved there (ranking_offline_<sub>.png, results_board_<sub>.png) to look at.
TEST(OfflineRuns, AreListedApartUnderTheirHeaderBelowTheModesList) {
    const char* shots = std::getenv("GRIMPAW_TEST_SHOTS");
    const char* header[] = {"オフラインの記録", "Offline runs", "離線紀錄", "离线纪录", "오프라인 기록"};
    const char* refused[] = {"ランキングに載せられません：", "The board refused it: ", "排行榜拒絕了：", "排行榜拒绝了：", "랭킹이 거절했습니다: "};
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        BoardServer server([](const std::string& req, int) {
            if (req.rfind("GET /parse/classes/HighScore1?order=-Score&limit=60&list=offline ", 0) == 0)
                return BoardServer::Reply{"200 OK", R"({"results":[{"objectId":"o1","Name":"","Score":700},{"objectId":"o2","Name":"Rei","Score":600}]})"};
            if (req.rfind("GET /parse/classes/HighScore1?order=-Score&limit=60 ", 0) == 0)
                return BoardServer::Reply{"200 OK", R"({"results":[{"objectId":"m1","Name":"Mio","Score":900},{"objectId":"m2","Name":"ねこ","Score":800}]})"};
            if (isPost(req)) return BoardServer::Reply{"400 Bad Request", R"({"code":142,"error":"the play is on the board already"})"};
            return BoardServer::Reply{"503 Service Unavailable", "{}"};
        });
        Launch a(savedDir({{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}}), server.port, shots != nullptr);
        if (shots) {
            // The results of a best the board refused, with its label.
            a.runEnds(0, 900, "Mio");
            a.settle();
            a.h.run(2);
            EXPECT_EQ(a.h.find("Results/BoardStatus")->get<Label>()->text,
                      std::string(refused[language]) + "<noparse>the play is on the board already</noparse>");
            std::filesystem::create_directories(shots);
            a.h.e().renderer->drawFrame(a.h.e());
            EXPECT_TRUE(a.h.e().renderer->savePNG(std::string(shots) + "/results_board_" + std::to_string(language) + ".png"));
        }
        auto rows = a.list(1);
        a.stepUntil([&] { return a.h.e().http->pending() == 0 && a.list1Rows() >= 7; });
        rows.clear();
        for (GameObject* o : a.h.find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>()->nodes)
            if (auto t = o->find("Text")->get<Label>()->text; !t.empty()) rows.push_back(t);
        const std::string grey = std::string("<color=") + grimpaw::ScoreList::kOfflineColor + ">";
        EXPECT_EQ(rows, (std::vector<std::string>{
                            "No.1　<noparse>Mio</noparse>\n<color=#FFC7C7><size=50>900</size></color>",
                            "No.2　<noparse>ねこ</noparse>\n<color=#fdffd9><size=50>800</size></color>",
                            std::string("<size=40>") + header[language] + "</size>",
                            grey + "No.1　<noparse>" + grimpaw::noNameText(language) + "</noparse>\n<size=50>700</size></color>",
                            grey + "No.2　<noparse>Rei</noparse>\n<size=50>600</size></color>"}));
        if (shots) {
            a.h.e().renderer->drawFrame(a.h.e());
            EXPECT_TRUE(a.h.e().renderer->savePNG(std::string(shots) + "/ranking_offline_" + std::to_string(language) + ".png"));
        }
    }
}

// ---- seed tickets ------------------------------------------------------------------------------

TEST(SeedTickets, ARunStartsOnTheBoardsTicketOrOnASeedOfItsOwnAndAsksAgainAfter) {
    const struct {
        const char* name;
        BoardServer::Reply seeds;
        bool onTicket;
        std::string player, recorded;  // the player's name, and the name the run is recorded under
    } cases[] = {
        {"Issued", {"201 Created", ticketReply("18446744073709551557", "tkt_0123456789abcdefXYZ")}, true, "Mio", "Mio"},
        {"Refused", {"429 Too Many Requests", R"({"error":"slow down"})"}, false, std::string("Mi\0o", 4), ""},
        {"NotATicket", {"201 Created", R"({"seed":"-1","ticket":"short","expiresAt":"soon"})"}, false, "No Name", "No Name"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardServer server([&](const std::string& req, int) {
            return req.rfind("POST /parse/seeds/HighScore2 ", 0) == 0 ? c.seeds : BoardServer::Reply{"404 Not Found", "{}"};
        });
        std::string dir = savedDir({{"SUB", 1}, {"STARTSUB", 1}, {"STORY", 1}, {"MODE", 1}});
        Launch a(dir, server.port);
        a.stepUntil([&] { return a.h.e().http->pending() == 0 && !server.requests().empty(); });
        a.h.frames(2);
        ASSERT_EQ(server.requests().size(), 1u) << "one ask while the title shows";
        EXPECT_EQ(firstLine(server.requests()[0]), "POST /parse/seeds/HighScore2 HTTP/1.1");
        GameManager::instance()->playerName = c.player;
        a.h.startRun();
        a.h.run(60);  // the run plays to its time-out and hands over to its results
        ASSERT_TRUE(a.h.find("Results")->activeSelf());
        const auto& run = grimpaw::Replays::get().lastRun();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->seed == 18446744073709551557ull, c.onTicket);
        EXPECT_EQ(run->ticket, c.onTicket ? "tkt_0123456789abcdefXYZ" : "") << "an offline run has none";
        EXPECT_EQ(run->name, c.recorded) << "the name a best of it is sent under";
        EXPECT_EQ(a.h.logged("the run plays the board's seed ticket"), c.onTicket);
        a.settle();
        // A refused or broken ask is repeated after a pause, not every frame.
        EXPECT_LE(server.requests("POST /parse/seeds/").size(), c.onTicket ? 2u : 4u);
        if (c.onTicket) EXPECT_EQ(server.requests("POST /parse/seeds/").size(), 2u) << "another for the next run";
    }
}

TEST(SeedTickets, AReadTicketIsUsableUntilShortlyBeforeItExpires) {
    using namespace std::chrono;
    const auto now = system_clock::from_time_t(1800000000);  // 2027-01-15T08:00:00Z
    grimpaw::SeedTicket t;
    ASSERT_TRUE(grimpaw::readSeedTicket(R"({"seed":"18446744073709551615","ticket":"abcdefghij_-012345","expiresAt":"2027-01-15T09:00:00.000Z"})",
                                        now, &t));
    EXPECT_EQ(t.seed, 18446744073709551615ull);
    EXPECT_EQ(t.ticket, "abcdefghij_-012345");
    EXPECT_EQ(t.usableUntil, now + minutes(50));
    ASSERT_TRUE(grimpaw::readSeedTicket(R"({"seed":"7","ticket":"abcdefghij_-012345","expiresAt":"2027-01-15T08:04:00Z"})", now, &t));
    EXPECT_EQ(t.usableUntil, now + minutes(2)) << "half of what is left, when that is less than ten minutes";
    ASSERT_TRUE(grimpaw::readSeedTicket(R"({"seed":"7","ticket":"abcdefghij_-012345","expiresAt":"4054-01-15T09:00:00.000Z"})", now, &t));
    EXPECT_EQ(t.usableUntil, now + hours(7 * 24) - minutes(10)) << "kept a week at most";
    for (const char* bad : {
             R"({"seed":"18446744073709551616","ticket":"abcdefghij_-012345","expiresAt":"2027-01-15T09:00:00Z"})",  // past 64 bits
             R"({"seed":7,"ticket":"abcdefghij_-012345","expiresAt":"2027-01-15T09:00:00Z"})",
             R"({"seed":"7","ticket":"abc","expiresAt":"2027-01-15T09:00:00Z"})",
             R"({"seed":"7","ticket":"abcdefghij
X: 12345","expiresAt":"2027-01-15T09:00:00Z"})",
             R"({"seed":"7","ticket":"abcdefghij_-012345","expiresAt":"2027-01-15T07:59:00Z"})",  // expired
             R"({"seed":"7","ticket":"abcdefghij_-012345","expiresAt":"2027-01-15 09:00"})",
             "[]"})
        EXPECT_FALSE(grimpaw::readSeedTicket(bad, now, &t)) << bad;
}

TEST(SeedTickets, AGameStartedWithASeedNeverAsksForOne) {
    BoardServer server([](const std::string&, int) { return BoardServer::Reply{"201 Created", ticketReply("5", "abcdefghij_-012345")}; });
    EnvVar url("GRIMPAW_SCORE_SERVER_URL", loopbackUrl(server.port).c_str());
    EnvVar app("GRIMPAW_SCORE_APP_ID", kAppId);
    std::string data = tempDir("seeded");
    GameRun r = runGame("--headless --autoplay --seed 3 --mode 1 --data-dir '" + data + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(server.requests("POST /parse/seeds/").empty());
}

// ---- the save's record tables ------------------------------------------------------------------

TEST(SaveRecords, CommitWithTheSavesKeysAndAnOddTableIsLeftAloneWhileSavesGoOn) {
    std::string dir = tempDir("records");
    std::string path = dir + "/save.db";
    Log log;
    log.quiet = true;
    int64_t a, b;
    {
        Store s(path, log);
        s.SetInt("HIS11", 900);
        a = s.AddRecord(Table::ScoreQueue, "HighScore1", std::string("ね\xff\0x", 6), 900);
        b = s.AddRecord(Table::ScoreQueue, "HighScore1", "Rei", 800);
        EXPECT_NE(a, b);
        ASSERT_TRUE(s.Flush());
        s.RemoveRecord(Table::ScoreQueue, b);
        EXPECT_EQ(s.Records(Table::ScoreQueue).size(), 1u) << "a pending removal reads as done";
    }  // closed with the removal never flushed: a Flush was not asked for, so it is not committed
    {
        Store s(path, log);
        auto rows = s.Records(Table::ScoreQueue);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].text, std::string("ね\xff\0x", 6)) << "a name's bytes as they were";
        EXPECT_EQ(rows[0].number, 900);
        EXPECT_EQ(s.GetInt("HIS11"), 900);
        s.RemoveRecord(Table::ScoreQueue, a);
        EXPECT_GT(s.AddRecord(Table::ScoreQueue, "HighScore2", "New", 5), b) << "ids are not reused";
        ASSERT_TRUE(s.Flush());
    }
    // Someone else's table under the local board's name: left as it is; everything else saves.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE score_board (who TEXT); INSERT INTO score_board VALUES ('x');", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        Store s(path, log);
        EXPECT_EQ(s.Records(Table::ScoreQueue).size(), 2u);
        s.AddRecord(Table::ScoreBoard, "HighScore1", "Mio", 1);
        s.SetInt("HIS11", 1000);
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(s.Records(Table::ScoreBoard).size(), 1u) << "kept for the session";
    }
    Store s(path, log);
    EXPECT_EQ(s.GetInt("HIS11"), 1000);
    EXPECT_TRUE(s.Records(Table::ScoreBoard).empty());
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM score_board WHERE who = 'x';", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    int said = 0;
    for (auto& l : log.lines) said += l.find("the table score_board has no id column") != std::string::npos;
    EXPECT_EQ(said, 2) << "once for each of the two opens";
}

// A queue an older version wrote has no payload column: its rows read and go with the mode's kept
// run, and the table gains the column when a new best is filed.
TEST(SaveRecords, AnOlderQueueWithoutPayloadsReadsAndGainsTheColumn) {
    std::string dir = freshSave();
    {
        Log log;
        log.quiet = true;
        Store st(dir + "/save.db", log);
        st.SetString(grimpaw::kBestRunKeys[0], keptRun(0, 900));
        ASSERT_TRUE(st.Flush());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/save.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE score_queue (id INTEGER PRIMARY KEY, grp TEXT NOT NULL, label TEXT NOT NULL, num INTEGER NOT NULL);"
                           "INSERT INTO score_queue VALUES (1, 'HighScore1', 'Mio', 900);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    BoardServer server([](const std::string& req, int) { return isPost(req) ? BoardServer::Reply{} : listReply(); });
    {
        Launch a(dir, server.port);
        a.settle();
        auto creates = server.creates();
        ASSERT_EQ(creates.size(), 1u);
        EXPECT_EQ(bodyOf(creates[0]), (nlohmann::json{{"Name", "Mio"}, {"Score", 900}, {"Replay", keptRun(0, 900)}}));
        EXPECT_TRUE(a.queue().empty());
    }
    ASSERT_EQ(sqlite3_open((dir + "/save.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('score_queue') WHERE name = 'payload';", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Against a real Parse Server: run by the ScoreBoard.AgainstARealParseServer test, which starts
// one and passes its address and keys in the environment.
TEST(ScoreBoardLive, DISABLED_NewBestsAreListedHighestFirstFromTheServer) {
    const char* url = std::getenv("GRIMPAW_SCORE_URL");
    ASSERT_TRUE(url && *url) << "run through tests/live_score_board.sh";
    // Played under the name they are sent with (the board holds a record to its run's name); on
    // seeds of their own, so they are offline runs.
    const std::string name = "ね\"<size=9>";  // markup, and the first of 10 characters
    auto runs = recordedRuns(3, 13, 0, name);
    ASSERT_EQ(runs.size(), 3u) << "the runs of GRIMPAW_SCORE_GAME";
    RankingView v;
    grimpaw::gameConfig(v.h->e()).scoreServerUrl = url;  // the keys came from the environment with the configuration
    ASSERT_FALSE(grimpaw::gameConfig(v.h->e()).scoreAppId.empty());
    // Each new best goes with its run, as the results keep it just before.
    for (int i = 0; i < 3; ++i) {
        v.h->e().store->SetString(grimpaw::kBestRunKeys[0], runs[(size_t)i].second);
        grimpaw::registerHighScore(0, name, runs[(size_t)i].first);
    }
    // A score its kept run does not come to is sent without a run, and refused.
    grimpaw::registerHighScore(0, name, runs[0].first + 1);
    for (int i = 0; i < 3000 && v.h->e().http->pending(); ++i) {
        v.h->frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    v.settle();
    EXPECT_TRUE(v.h->logged("the server refused a new best for HighScore1"));
    // Listed apart once the board has checked them, highest first.
    std::vector<std::pair<int, std::string>> sorted(runs.begin(), runs.end());
    std::sort(sorted.rbegin(), sorted.rend());
    std::vector<std::string> t;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90); std::chrono::steady_clock::now() < until;) {
        v.button(1);
        v.settle();
        t = v.texts();
        if (t.size() >= 7) break;
        v.button(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(t.size(), 7u) << testing::PrintToString(t);
    EXPECT_EQ(plainText(t[0]), "Offline runs");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plainText(t[(size_t)(1 + 2 * i)]),
                  "No." + std::to_string(i + 1) + "　" + name + "\n" + grimpaw::withSeparators(sorted[(size_t)i].first));
    EXPECT_FALSE(v.h->logged("ログ取得失敗"));
    // Each listed record offers its run; Watch fetches it from the board and plays it here (the
    // tests' build is of the same sources as the game that recorded it).
    std::vector<GameObject*> watches;
    for (auto& row : v.h->find("Ranking/Board/List/Box")->children())
        if (GameObject* w = row->find("WatchRun")) watches.push_back(w);
    ASSERT_EQ(watches.size(), 3u);
    v.h->tap(watches[0]);
    v.h->frames(1);
    for (int i = 0; i < 500 && v.h->e().http->pending(); ++i) {
        v.h->frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    v.h->frames(1);
    EXPECT_TRUE(grimpaw::watchingReplay()) << "the run came from the board and plays";
    EXPECT_FALSE(v.h->logged("made from other sources"));
    EXPECT_FALSE(v.h->logged("the run of a listed record cannot be had"));
    grimpaw::leaveReplay();
    v.h->frames(10);
}

// Against a real Parse Server (run by ScoreBoard.AgainstARealParseServer through
// tests/live_score_board.sh): a best made while the server cannot be reached is sent at the next
// start and listed once. The keys come from the environment with the configuration.
TEST(ScoreBoardLive, DISABLED_ABestMadeWhileTheServerIsDownArrivesOnce) {
    const char* url = std::getenv("GRIMPAW_SCORE_URL");
    ASSERT_TRUE(url && *url) << "run through tests/live_score_board.sh";
    std::string name = "Q" + std::to_string(getpid() % 1000000);  // this run's own name
    std::string dir = freshSave();
    {
        RefusingPort down;  // the server's address refuses: it is down
        Launch a(dir, loopbackUrl(down.port));
        ASSERT_FALSE(grimpaw::gameConfig(a.h.e()).scoreAppId.empty());
        // A real run of the second mode under this name, on a seed of its own (an offline run),
        // kept as its best run, so the board takes it.
        auto runs = recordedRuns(1, 4, 1, name);
        ASSERT_EQ(runs.size(), 1u) << "a run of GRIMPAW_SCORE_GAME";
        a.h.e().store->SetString(grimpaw::kBestRunKeys[1], runs[0].second);
        a.runEnds(1, runs[0].first, name);  // HighScore2: classes 1 and 2 are the game's own live tests
        a.settle();
        ASSERT_EQ(a.queue().size(), 1u);
    }
    for (int start = 0; start < 2; ++start) {  // up: the next start sends it; the one after sends nothing
        Launch b(dir, url);
        b.settle();
        EXPECT_TRUE(b.queue().empty());
        EXPECT_EQ(b.h.logged("was saved as"), start == 0);
    }
    // Listed once, among the offline runs, when the board has checked it.
    Launch c(dir, url);
    EXPECT_EQ(c.listedUntil(2, name, 90), "offline");
    EXPECT_FALSE(c.h.logged("ログ取得失敗"));
}

// A run the game itself played on a ticket of the board (the game the board re-simulates with,
// GRIMPAW_SCORE_GAME), filed as the results file a new best: the results say it is being checked,
// then that it is on the board, and the mode's main list holds it. That game plays headless on a
// virtual clock, far faster than the board answers, so the ticket the board issued is handed to
// it by a stand-in on the loopback that answers at once; its story, not seen yet, plays before
// its run and leaves the ticket time to come.
TEST(ScoreBoardLive, DISABLED_ABestPlayedOnATicketIsListedAfterItsCheck) {
    const char* url = std::getenv("GRIMPAW_SCORE_URL");
    ASSERT_TRUE(url && *url) << "run through tests/live_score_board.sh";
    const std::string name = "T" + std::to_string(getpid() % 1000000);
    std::string runBytes, ticket;
    int score = 0;
    for (int attempt = 0; attempt < 3 && ticket.empty(); ++attempt) {
        // A ticket of the board for the second mode.
        std::string issued;
        {
            Launch asker(freshSave(), url);
            HttpRequest req;
            req.method = "POST";
            req.url = std::string(url) + "/seeds/HighScore2";
            req.headers = {"X-Parse-Application-Id: " + grimpaw::gameConfig(asker.h.e()).scoreAppId,
                           "X-Parse-REST-API-Key: " + grimpaw::gameConfig(asker.h.e()).scoreRestKey, "Content-Type: application/json"};
            req.body = "{}";
            req.connectTimeout = 5;
            req.totalTimeout = 15;
            req.maxReplyBytes = 4096;
            bool done = false;
            asker.h.e().http->send(req, [&](const HttpReply& r) {
                EXPECT_EQ(r.status, 201) << r.body;
                issued = r.body;
                done = true;
            });
            ASSERT_TRUE(asker.stepUntil([&] { return done; }, 15));
        }
        BoardServer standIn([&](const std::string& req, int) {
            return req.rfind("POST /parse/seeds/HighScore2 ", 0) == 0 ? BoardServer::Reply{"201 Created", issued}
                                                                     : BoardServer::Reply{"503 Service Unavailable", "{}"};
        });
        // The game's own save: the story not seen yet, and a best of the second mode that no
        // run beats, so that game files nothing itself and the run is this test's to file.
        std::string game = savedDir({{"SUB", 1}, {"STARTSUB", 1}, {"STORY", 0}, {"MODE", 1}, {"HIS21", 2000000000}});
        {
            Log log;
            log.quiet = true;
            Store st(game + "/save.db", log);
            st.SetString("NAME", name);
            ASSERT_TRUE(st.Flush());
        }
        EnvVar server("GRIMPAW_SCORE_SERVER_URL", loopbackUrl(standIn.port));
        EnvVar app("GRIMPAW_SCORE_APP_ID", kAppId);
        GameRun r = runGame("--headless --autoplay --runs 1 --mode 1 --data-dir '" + game + "' --replays '" + game + "/replays'");
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto& f : std::filesystem::directory_iterator(game + "/replays")) {
            std::ifstream in(f.path(), std::ios::binary);
            runBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string error;
        auto replay = grimpaw::decodeReplay(runBytes, error);
        ASSERT_TRUE(replay) << error;
        EXPECT_EQ(replay->name, name);
        ticket = replay->ticket;
        score = replay->score;
        EXPECT_TRUE(standIn.creates().empty()) << "that game filed nothing";
    }
    ASSERT_FALSE(ticket.empty()) << "the run was played on a ticket of the board";
    Launch a(freshSave(), url);
    a.h.e().store->SetString(grimpaw::kBestRunKeys[1], gp::toBase64(runBytes));
    a.runEnds(1, score, name);
    Label* label = a.h.find("Results/BoardStatus")->get<Label>();
    std::set<std::string> seen;
    // In real time: the board's check takes real seconds, and the game asks at game-time spaces.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
         label->text != "On the board!" && std::chrono::steady_clock::now() < until;) {
        a.h.frames(1);
        seen.insert(label->text);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_EQ(label->text, "On the board!") << testing::PrintToString(a.h.e().log.lines);
    EXPECT_TRUE(seen.count("Being checked by the board…"));
    EXPECT_EQ(a.listedUntil(2, name, 30), "online");
}
