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
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "harness.h"
#include "loopback_server.h"
#include "replay/best_runs.h"
#include "platform/config.h"
#include "platform/http.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "state/game_manager.h"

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
        auto& c = *h.e().config;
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
        GameManager* gm = GameManager::Instance();
        gm->mode = mode;
        gm->Score = score;
        gm->play_time = 30;
        gm->play_name = name;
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
        auto& rows = h.find("Ranking/Board/List/Box")->get<grimpaw::ScrollController>()->NodeList;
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
};

// The JSON body of an HTTP request.
nlohmann::json bodyOf(const std::string& request) { return nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4)); }

BoardServer::Reply listReply() { return {"200 OK", R"({"results":[{"Name":"Mio","Score":900}]})"}; }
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
        for (int i = 0; i < 70; ++i) grimpaw::RegisterHighScore(1, "P" + std::to_string(i), 1000 - (i / 2) * 10);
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
                a.h.e().config->httpTotalTimeout = 60;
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
        ASSERT_FALSE(a.h.e().config->scoreAppId.empty());
        // A real run of the second mode, kept as its best run, so the board takes it.
        auto runs = recordedRuns(1, 4, 1);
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
    Launch c(dir, url);
    int listed = 0;
    for (auto& row : c.list(2)) listed += row.find("<noparse>" + name + "</noparse>") != std::string::npos;
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(c.h.logged("ログ取得失敗"));
}
