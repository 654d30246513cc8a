// The ranking view on the real main scene: the player's own best scores under the mode headers,
// a mode's online list (dense numbering, the colours of the first three, the 60-row limit, a
// record that cannot be read), a failed query, a late reply, and the way back.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "harness.h"
#include "loopback_server.h"
#include "platform/storage/config.h"
#include "platform/net/http.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "ranking/ranking_view.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "replay/best_runs.h"
#include "results/results_screen.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
using grimpaw::ScoreRow;
using grimpaw::ScoreList;

namespace {

struct RankingView {
    std::unique_ptr<Harness> h;
    explicit RankingView(const std::map<std::string, int>& saved = {}, int language = 1) {
        std::map<std::string, int> keys{{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}};
        for (auto& [k, v] : saved) keys[k] = v;
        h = std::make_unique<Harness>(savedDir(keys));
        h->load("Game");
        h->frames(1);
        press("Title/Buttons/Ranking");
    }
    ~RankingView() {
        grimpaw::setScoreQueryAnswer({});
        grimpaw::setSeedTicketsWanted(true);
    }
    void press(const std::string& path) {
        h->tap(h->find(path));
        h->frames(1);
    }
    void button(int n) { press(n == 0 ? "Ranking/Back" : "Ranking/Tabs/Btn" + std::to_string(n)); }
    ScoreList& list() { return *h->find("Ranking/Board/List/Box")->get<ScoreList>(); }
    // The text of every row and line on the list, in order.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (GameObject* o : list().nodes) out.push_back(o->find("Text")->get<Label>()->text);
        return out;
    }
    std::string heading() { return h->find("Ranking/Heading")->get<Label>()->text; }
    // Steps frames, in real time, until the network has nothing left to do.
    void settle() {
        for (int i = 0; i < 400 && h->e().http->pending(); ++i) {
            h->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h->frames(1);
    }
    // The board at `port` (a server of one request: the view asks no seed tickets of it).
    void useServer(int port) {
        grimpaw::setSeedTicketsWanted(false);
        auto& c = grimpaw::gameConfig(h->e());
        c.scoreServerUrl = "http://127.0.0.1:" + std::to_string(port) + "/parse/";
        c.scoreAppId = "grimpaw-app";
        c.scoreRestKey = "rest-key";
    }
};

}  // namespace

TEST(RankingView, OwnRecordsListEachModesBestThreeUnderItsHeader) {
    RankingView v({{"HIS11", 12345}, {"HIS12", 500}, {"HIS13", 1}, {"HIS31", 1}, {"HIS41", 2}});
    v.button(5);
    EXPECT_EQ(v.heading(), "Self record");
    EXPECT_FALSE(v.h->find("Ranking/Tabs")->activeSelf());
    EXPECT_TRUE(v.h->find("Ranking/Board/List")->activeSelf());
    EXPECT_EQ(v.texts(), (std::vector<std::string>{
                             "<size=50>mode1:Easy</size>",
                             "No.1　<color=#FFC7C7><size=50>12,345</size></color>",
                             "No.2　<color=#fdffd9><size=50>500</size></color>",
                             "", "<size=50>mode2:Normal</size>",
                             "", "<size=50>mode3:Difficult</size>",  // a best of 1 is not listed
                             "", "<size=50>mode4:Curse</size>",
                             "No.1　<color=#FFC7C7><size=50>2</size></color>"}));
    // Back: the list goes, the buttons and the heading return; back again leaves the view.
    v.button(0);
    EXPECT_TRUE(v.list().nodes.empty());
    EXPECT_EQ(v.h->find("Ranking/Board/List/Box")->children().size(), 0u);
    EXPECT_TRUE(v.h->find("Ranking/Tabs")->activeSelf());
    EXPECT_EQ(v.heading(), "Score ranking");
    v.button(0);
    EXPECT_FALSE(v.h->find("Ranking")->activeSelf());
}

TEST(RankingView, OnlineListsNumberEqualScoresAlikeAndStopAtAnUnreadableRecord) {
    RankingView v;
    std::string asked;
    grimpaw::setScoreQueryAnswer([&](const std::string& cls, int) {
        asked = cls;
        return std::vector<ScoreRow>{{"900", "Mio"}, {"900", "<size=300>Rei</noparse>"}, {"500", "ねこ"},
                                     {"12x", "Bad"}, {"100", "Never"}};
    });
    v.button(3);
    EXPECT_EQ(v.heading(), "Difficult");
    EXPECT_EQ(asked, "HighScore3");
    auto t = v.texts();
    ASSERT_EQ(t.size(), 6u) << "three rows, each with its separator";
    EXPECT_EQ(t[0], "No.1　<noparse>Mio</noparse>\n<color=#FFC7C7><size=50>900</size></color>");
    EXPECT_EQ(plainText(t[2]), "No.1　<size=300>Rei</noparse>\n900") << "a name is shown as written";
    EXPECT_EQ(plainText(t[4]), "No.2　ねこ\n500");
    EXPECT_EQ(t[5], "");
    v.button(0);

    // Sixty rows at most; when the best is 0 the rows are numbered 0 and not coloured.
    grimpaw::setScoreQueryAnswer([](const std::string&, int limit) {
        EXPECT_EQ(limit, 60);
        return std::vector<ScoreRow>(65, ScoreRow{"0", "Zero"});
    });
    v.button(1);
    ASSERT_EQ(v.list().nodes.size(), 120u);
    EXPECT_EQ(v.texts()[0], "No.0　<noparse>Zero</noparse>\n<size=50>0</size>");
}

TEST(RankingView, AFailedQueryLogsAndALateReplyJoinsTheNextList) {
    LoopbackServer refusing("{}", "application/json", "503 Service Unavailable");
    RankingView v;
    v.useServer(refusing.port);
    v.button(2);
    v.settle();
    EXPECT_TRUE(v.h->logged("ログ取得失敗"));
    EXPECT_EQ(v.texts(), std::vector<std::string>{"Scores cannot be loaded right now."}) << "said on the board";
    v.button(0);

    grimpaw::setScoreQueryAnswer([](const std::string&, int) { return std::vector<ScoreRow>{{"10", "Late"}}; });
    v.h->tap(v.h->find("Ranking/Tabs/Btn1"));
    v.h->tap(v.h->find("Ranking/Back"));  // back before the reply
    v.h->frames(1);
    EXPECT_FALSE(v.h->find("Ranking/Board/List")->activeSelf());
    EXPECT_EQ(v.list().nodes.size(), 2u) << "the reply still fills the hidden list";
    v.button(5);
    EXPECT_EQ(v.list().nodes.size(), 2u + 7u) << "shown with the own records";
    v.button(0);
    EXPECT_TRUE(v.list().nodes.empty());
}

// The score board as a Parse Server speaks it, answered by a server of the test's own.
TEST(ScoreBoard, ANewBestIsSavedAsAJsonRecordWithTheNameAsItIs) {
    LoopbackServer server(R"({"objectId":"x1","createdAt":"2026-12-23T00:00:00.000Z"})", "application/json", "201 Created");
    RankingView v;
    v.useServer(server.port);
    std::string name = "ね \"<b>\"\\";  // quotes, markup, a backslash
    grimpaw::registerHighScore(2, name, 12345);
    v.settle();
    const std::string& req = server.request;
    EXPECT_EQ(req.rfind("POST /parse/classes/HighScore3 HTTP/1.1\r\n", 0), 0u) << req.substr(0, 80);
    EXPECT_NE(req.find("X-Parse-Application-Id: grimpaw-app\r\n"), std::string::npos);
    EXPECT_NE(req.find("X-Parse-REST-API-Key: rest-key\r\n"), std::string::npos);
    auto body = nlohmann::json::parse(req.substr(req.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["Score"], 12345);
    EXPECT_EQ(body["Name"], name);
    EXPECT_FALSE(v.h->logged("was not saved"));
}

TEST(ScoreBoard, TheOnlineListComesFromTheServersSortedRecords) {
    LoopbackServer server(R"({"results":[{"Name":"Mio","Score":900},{"Name":"Rei","Score":"900"},)"
                          R"({"Name":"Sora","Score":500},{"Name":"Half","Score":1.5},{"Name":"Late","Score":100}]})",
                          "application/json");
    RankingView v;
    v.useServer(server.port);
    v.button(2);
    v.settle();
    EXPECT_EQ(server.request.rfind("GET /parse/classes/HighScore2?order=-Score&limit=60 HTTP/1.1\r\n", 0), 0u)
        << server.request.substr(0, 80);
    auto t = v.texts();
    ASSERT_EQ(t.size(), 6u) << "the listing ends at the score that is not a whole number";
    EXPECT_EQ(plainText(t[0]), "No.1　Mio\n900");
    EXPECT_EQ(plainText(t[2]), "No.1　Rei\n900");
    EXPECT_EQ(plainText(t[4]), "No.2　Sora\n500");
}

TEST(ScoreBoard, ABrokenOrRefusedReplyIsAFailedQuery) {
    const std::pair<const char*, const char*> replies[] = {
        {"{\"results\": [", "200 OK"}, {"<html>busy</html>", "200 OK"}, {"{\"error\":\"unauthorized\"}", "403 Forbidden"}};
    for (auto [body, status] : replies) {
        LoopbackServer server(body, "application/json", status);
        RankingView v;
        v.useServer(server.port);
        v.button(1);
        v.settle();
        EXPECT_TRUE(v.h->logged("ログ取得失敗")) << body;
        EXPECT_EQ(v.texts(), std::vector<std::string>{"Scores cannot be loaded right now."}) << body;
    }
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
    // Each listed record offers its run; Watch fetches it from the board, and this build (the
    // tests', not the game's that recorded it) declines to play another build's run.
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
    EXPECT_TRUE(v.h->logged("recorded by another build of Grimpaw")) << "the run came from the board";
    EXPECT_FALSE(v.h->logged("the run of a listed record cannot be had"));
}
