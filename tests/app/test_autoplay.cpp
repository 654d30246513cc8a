// The headless tools, run as a player runs the program: the autoplay player's JSON lines and the
// screenshot tour's pictures.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/autoplay_player.h"
#include "harness.h"

namespace {

using Result = gp::test::GameRun;
// Runs the game binary with `args`, headless, and collects what it printed.
Result runGame(const std::string& args) { return gp::test::runGame(args); }

std::vector<std::string> lines(const std::string& s) { return gp::test::nonEmptyLines(s); }

}  // namespace

// The line's play time keeps two decimals, trailing zeros too.
TEST(Autoplay, TheLineWritesPlayTimeWithTwoDecimals) {
    const struct {
        float playTime;
        const char* text;
    } cases[] = {{369.89f, "369.89"}, {311.5f, "311.50"}, {180, "180.00"}, {0, "0.00"}, {14.125f, "14.12"}};
    for (const auto& c : cases) {
        grimpaw::RunRecord r{2, 101664, c.playTime, "S", 785, 3, 11};
        EXPECT_EQ(grimpaw::toJson(r), std::string("{\"mode\":2,\"score\":101664,\"play_time\":") + c.text +
                                          ",\"rank\":\"S\",\"chains\":785,\"misses\":3,\"largest_chain\":11}");
    }
}

TEST(Autoplay, ASeededRunPrintsOneJsonLineAndTheSameSeedGivesTheSameLine) {
    Result a = runGame("--headless --autoplay --seed 3 --mode 2");
    ASSERT_EQ(a.status, 0) << a.err;
    auto out = lines(a.out);
    ASSERT_EQ(out.size(), 1u) << a.out;
    auto j = nlohmann::json::parse(out[0]);
    EXPECT_EQ(j["mode"], 2);
    for (const char* k : {"score", "chains", "misses", "largest_chain"}) EXPECT_TRUE(j[k].is_number_integer()) << k;
    EXPECT_TRUE(j["play_time"].is_number());
    int score = j["score"];
    std::string rank = score >= 20000 ? "S" : score >= 10000 ? "A" : score >= 5000 ? "B" : "C";
    EXPECT_EQ(j["rank"], rank);
    // A player who picks touching groups makes chains and, with its care, no misses.
    EXPECT_GT(j["chains"].get<int>(), 10);
    EXPECT_GE(j["largest_chain"].get<int>(), 2);
    EXPECT_EQ(j["misses"], 0);
    EXPECT_GT(j["play_time"].get<double>(), 20.0);

    Result b = runGame("--headless --autoplay --seed 3 --mode 2");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
}

// The score a run's line reports is the score the results filed among the mode's best three,
// with the ending of its rank unlocked: one final score. (With these seeds the player's last
// chains end while the results are opening: a chain paid then would make the line report more
// than the table kept.)
TEST(Autoplay, TheReportedScoreIsTheOneTheResultsFiled) {
    const std::pair<int, int> runs[] = {{1, 1}, {1, 2}, {2, 7}};  // mode, seed
    for (auto [mode, seed] : runs) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " seed " + std::to_string(seed));
        std::string dir = gp::test::tempDir("filed");
        Result a = runGame("--headless --autoplay --seed " + std::to_string(seed) + " --mode " + std::to_string(mode) +
                           " --data-dir '" + dir + "'");
        ASSERT_EQ(a.status, 0) << a.err;
        auto out = lines(a.out);
        ASSERT_EQ(out.size(), 1u) << a.out;
        auto run = nlohmann::json::parse(out[0]);
        Result d = runGame("--dump-save --data-dir '" + dir + "'");
        ASSERT_EQ(d.status, 0) << d.err;
        auto save = nlohmann::json::parse(d.out);
        EXPECT_EQ(save["HIS" + std::to_string(mode + 1) + "1"], run["score"]);
        std::string rank = run["rank"];
        int ending = rank == "S" ? 4 : rank == "A" ? 3 : rank == "B" ? 2 : 1;
        EXPECT_EQ(save["STILL" + std::to_string(ending)], 1);
        std::filesystem::remove_all(dir);
    }
}

TEST(Autoplay, AModeTheTitleDoesNotOfferFailsWithAMessage) {
    // The fourth mode opens only once every ending is collected; a first launch has none.
    Result r = runGame("--headless --autoplay --seed 1 --mode 3");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("mode 3 cannot be chosen"), std::string::npos) << r.err;
}

TEST(Autoplay, TheScreenshotTourSavesEveryScreenInEveryLanguage) {
    std::string dir = gp::test::tempDir("shots");
    Result r = runGame("--headless --seed 3 --shots '" + dir + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::set<std::string> files;
    for (auto& f : std::filesystem::directory_iterator(dir)) {
        files.insert(f.path().filename().string());
        // A real picture: the PNG signature and more than a blank frame's worth of data.
        std::ifstream in(f.path(), std::ios::binary);
        char sig[8] = {};
        in.read(sig, 8);
        EXPECT_EQ(std::string(sig + 1, 3), "PNG") << f.path();
        EXPECT_GT(std::filesystem::file_size(f.path()), 20000u) << f.path();
    }
    EXPECT_TRUE(files.count("boot.png"));
    for (const char* lang : {"ja", "en", "zh-Hant", "zh-Hans", "ko"})
        for (const char* screen : {"title", "menu", "gallery", "ranking", "ranking_self", "run_5s", "run_20s", "results",
                                   "share", "strawdoll"})
            EXPECT_TRUE(files.count(std::string(screen) + "_" + lang + ".png")) << screen << " " << lang;
    // The tour opens every run with the story: messages 1, 6 and 16 in each language.
    int stories = 0;
    for (auto& f : files) stories += f.rfind("story_", 0) == 0;
    EXPECT_EQ(stories, 15);
    for (const char* lang : {"ja", "en", "zh-Hant", "zh-Hans", "ko"})
        for (const char* message : {"1", "6", "16"})
            EXPECT_TRUE(files.count(std::string("story_") + message + "_" + lang + ".png")) << message << " " << lang;
    std::filesystem::remove_all(dir);
}
