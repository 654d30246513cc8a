// The ranking view on the real main scene: the player's own best scores under the mode headers,
// a mode's online list (dense numbering, the colours of the first three, the 60-row limit, a
// record that cannot be read), a failed query, a late reply, the way back, and the board's
// notice when the server fails (with the hostile servers of hostile_servers.h).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "harness.h"
#include "hostile_servers.h"
#include "ranking_view_harness.h"
#include "loopback_server.h"
#include "platform/core/ui.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/storage/config.h"
#include "platform/storage/store.h"
#include "ranking/ranking_view.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "replay/best_runs.h"
#include "results/results_screen.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/game_config.h"
#include "state/shared_texts.h"

using namespace gp;
using namespace gp::test;
using grimpaw::ScoreRow;
using grimpaw::ScoreList;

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

// Against a server that fails: the player is told, and a late failure stays out of the next list.

// The board's notice in each language, in that language's font. With GRIMPAW_TEST_SHOTS set to a
// folder, the board is also saved there as ranking_unavailable_<language>.png to look at.
TEST(RankingView, AListThatCannotBeHadIsSaidOnTheBoardInThePlayersLanguage) {
    const char* shots = std::getenv("GRIMPAW_TEST_SHOTS");
    const char* codes[5] = {"ja", "en", "zh-Hant", "zh-Hans", "ko"};
    for (int language = 0; language < 5; ++language) {
        LoopbackServer server("{}", "application/json", "503 Service Unavailable");  // the list cannot be had
        Board b(language, shots != nullptr);
        b.useServer(server.port);
        b.openList(3);
        stepUntil(b.h, kSlackSeconds, [&] { return b.h.e().http->pending() == 0; });
        b.h.frames(2);
        Label* l = b.notice();
        ASSERT_TRUE(l) << "one row on the board, language " << language;
        EXPECT_EQ(l->text, grimpaw::RankingPanel::listUnavailableText(language));
        EXPECT_EQ(l->font, grimpaw::SharedTexts::instance()->font(language));
        EXPECT_TRUE(b.h.logged("ログ取得失敗"));
        if (shots) {
            std::filesystem::create_directories(shots);
            b.h.e().renderer->drawFrame(b.h.e());
            EXPECT_TRUE(b.h.e().renderer->savePNG(std::string(shots) + "/ranking_unavailable_" + codes[language] + ".png"));
        }
        // Back and into another mode: the notice goes with the list, and comes again.
        b.h.tap(b.h.find("Ranking/Back"));
        b.h.frames(1);
        EXPECT_TRUE(b.texts().empty());
    }
    std::set<std::string> distinct;
    for (int language = 0; language < 5; ++language) distinct.insert(grimpaw::RankingPanel::listUnavailableText(language));
    EXPECT_EQ(distinct.size(), 5u);
}

// A failure that arrives after the player went back and opened their own records leaves that
// list alone.
TEST(RankingView, AFailureThatComesLateLeavesTheNextListAlone) {
    LoopbackServer server(stall);
    Board b;
    b.useServer(server.port);
    b.openList(1);
    b.h.tap(b.h.find("Ranking/Back"));
    b.h.frames(1);
    b.openList(5);
    size_t own = b.texts().size();
    stepUntil(b.h, kTotalTimeout + kSlackSeconds, [&] { return b.h.e().http->pending() == 0; });
    b.h.frames(1);
    EXPECT_TRUE(b.h.logged("ログ取得失敗"));
    EXPECT_EQ(b.texts().size(), own);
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
