// Tools for a person, built on the tests' harness but kept out of the test program: pictures of
// screens to look at, and the fault campaign over the scene files. Each writes only into the
// folder it is given.
//   grimpaw_test_tools results DIR        the results in every language and rank, the ad panels
//   grimpaw_test_tools replay-watch DIR   the pause overlay, the replay's badge, speed and results
//   grimpaw_test_tools run DIR            runs of every mode and language: chains, all clear, time up
//   grimpaw_test_tools story DIR          every story message with its pictures and marks
//   grimpaw_test_tools scene-mutations [CASES [FIRST_SEED]]
//       a few hundred mutated copies of the scene files (in a scratch folder), each loaded and
//       played in its own process: a crash, or an error that names no file, is a finding
// A finding or a picture that could not be written ends it with exit 1 (GoogleTest's report).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay_watcher.h"
#include "app/scene_copy.h"
#include "frontend/story_run.h"
#include "harness.h"
#include "platform/storage/config.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "replay/replay_watch.h"
#include "results/results_after.h"
#include "run/run_play.h"
#include "run/spawner.h"
#include "state/game_config.h"
#include "state/game_manager.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;
using grimpaw::GhostCat;
using grimpaw::Spawner;

namespace {

std::string gOutDir;          // the folder the pictures go to
int gCases = 300;             // scene-mutations: how many mutated copies
unsigned gFirstSeed = 1;      // scene-mutations: the seed of the first

// Pictures of the pause overlay over a run and over a replay, and of the replay's badge and
// speed control, in the five languages.
TEST(Tool, ReplayWatch) {
    const std::string dir = gOutDir;
    for (int language = 0; language < 5; ++language) {
        Harness h(test::savedDir({{"STARTSUB", 1}, {"SUB", language}, {"STORY", 1}}), 7, true);
        h.launchGame(language);
        h.startRun();
        h.run(6);
        escape(h);
        EXPECT_TRUE(h.e().renderer->savePNG(dir + "/pause_" + std::to_string(language) + ".png"));
    }
    Watcher w;
    for (int language = 0; language < 5; ++language) {
        std::string lang = std::to_string(language);
        // The replay keeps the language it was played in: watched here in each of the five.
        w.h.e().renderer = makeSdlRenderer(w.h.e(), nullptr, 750, 1334);
        w.h.e().setDrawEnabled(true);
        w.watch();
        w.framesUntil([&] { return w.playing() && w.h.e().clock.time > 0; });
        GameManager::instance()->language = language;
        w.h.find("Pause/Replay")->get<grimpaw::ReplayControls>()->showSpeed(language == 4 ? 4 : 2);
        for (int i = 0; i < 90; ++i) w.frame();
        EXPECT_TRUE(w.h.e().renderer->savePNG(dir + "/replay_" + lang + ".png"));
        w.h.e().input->keyEscape();
        w.frame();
        w.frame();
        EXPECT_TRUE(w.h.e().renderer->savePNG(dir + "/replay_pause_" + lang + ".png"));
        if (language == 1) {
            w.h.e().input->keyEscape();
            w.framesUntil([&] { return shown(w.h, "Results/Buttons"); });
            for (int i = 0; i < 150; ++i) w.frame();
            EXPECT_TRUE(w.h.e().renderer->savePNG(dir + "/replay_results_" + lang + ".png"));
            w.h.e().input->tap(w.h.find("Results/Buttons/Return"));
        } else {
            w.h.e().input->tap(w.h.find("Pause/Overlay/Back"));
        }
        w.framesUntil([] { return false; }, 10);
        w.h.frames(2);
        w.h.find("Ranking")->SetActive(false);
    }
}

// Screens of the results in every language and rank, and the ad panels.
TEST(Tool, Results) {
    const std::string dir = gOutDir;
    const int scores[4] = {3210, 7777, 15000, 25000};
    for (int language = 0; language < 5; ++language)
        for (int still = 0; still < 4; ++still) {
            auto h = resultsAfter({.score = scores[still], .playTime = 74.3f, .mode = still == 3 ? 3 : still, .language = language},
                                  {{"HIS11", 2000}, {"HIS21", 9000}, {"HIS31", 14000}}, 7, true);
            h->run(2.f);
            std::string name = dir + "/results_" + std::to_string(language) + "_" + std::to_string(still);
            EXPECT_TRUE(h->e().renderer->savePNG(name + ".png"));
            if (still == 0) {
                h->tap(h->find("Results/Buttons/Ranking"));
                h->frames(2);
                EXPECT_TRUE(h->e().renderer->savePNG(dir + "/ranking_" + std::to_string(language) + ".png"));
                h->find("Ranking")->SetActive(false);
                h->tap(h->find("Results/Buttons/Share"));
                h->frames(2);
                EXPECT_TRUE(h->e().renderer->savePNG(dir + "/share_" + std::to_string(language) + ".png"));
            }
        }
    {
        auto h = resultsAfter({.score = 800}, {{"ADS", 10}}, 7, true);
        h->tap(h->find("Results/Buttons/Return"));
        h->run(2.f);
        EXPECT_TRUE(h->e().renderer->savePNG(dir + "/ad_video.png"));
    }
    {
        auto h = resultsAfter({.score = 800}, {{"ADS", 10}}, 7, true);
        grimpaw::gameConfig(h->e()).adVideoGameId.clear();
        h->tap(h->find("Results/Buttons/Return"));
        h->run(1.f);
        EXPECT_TRUE(h->e().renderer->savePNG(dir + "/ad_panel.png"));
    }
    {
        Harness h(saveDir({}, 0), 7, true);
        h.load("Game");
        h.frames(2);
        EXPECT_TRUE(h.e().renderer->savePNG(dir + "/title_banner.png"));
    }
}

// Screens of runs: every mode at its countdown, 5 s, 20 s and time up; each language at a chain,
// the all clear and time up; a Grimpaw at the line; a hundred Grimpaws in the jar.
TEST(Tool, Run) {
    for (int mode = 0; mode < 4; ++mode) {
        RunPlay r(mode, 0, true);
        r.shotsDir = gOutDir;
        std::string m = "m" + std::to_string(mode);
        r.until(0.3);
        r.shot(m + "_countdown");
        r.until(2.8 + 5);
        r.shot(m + "_5s");
        r.until(2.8 + 20);
        r.shot(m + "_20s");
        r.until(2.8 + 25.2);
        r.shot(m + "_timeup");
    }
    for (int language = 0; language < 5; ++language) {
        RunPlay r(language % 4, language, true);
        r.shotsDir = gOutDir;
        std::string s = "lang" + std::to_string(language);
        r.until(1.0);
        r.shot(s + "_countdown");
        r.until(6.5);
        // A chain at its end: the combo alert and the floating seconds.
        r.clearJar();
        GhostCat* g = r.piece(0, 2, 0, kFloor);
        r.piece(0, 4, -54, kFloor);
        r.piece(0, 3, 54, kFloor);
        r.piece(0, 3, 0, kFloor + 54);
        r.h.frames(3);
        r.h.tap(g->gameObject);
        r.h.run(0.5f);
        r.shot(s + "_chain");
        r.run->startAllClear();
        r.h.run(0.4f);
        r.shot(s + "_allclear");
        r.run->timeLeft = 0.01f;
        r.h.run(0.2f);
        r.shot(s + "_timeup");
    }
    {
        RunPlay r(1, 1, true);
        r.shotsDir = gOutDir;
        r.until(6.0);
        r.piece(2, 2, 0, 330);
        r.h.frames(3);
        r.h.run(0.3f);
        r.shot("lineend");
    }
    {
        RunPlay r(0, 0, true);
        r.shotsDir = gOutDir;
        r.freeze();
        for (int i = 0; i < 100; ++i) {
            Spawner::instance()->dropPiece(3);
            r.h.frames(3);
        }
        r.h.run(3.f);
        r.shot("hundred");
    }
}

// Every story message with its pictures and marks, in the five languages.
TEST(Tool, Story) {
    const std::string dir = gOutDir;
    for (int language = 0; language < 5; ++language) {
        StoryRun s(language, {}, true);
        s.h.e().setDrawEnabled(false);  // drawn only for the pictures
        auto shot = [&](const std::string& what) {
            s.h.e().setDrawEnabled(true);
            s.h.frames(1);
            EXPECT_TRUE(s.h.e().renderer->savePNG(dir + "/story_" + std::to_string(language) + "_" + what + ".png"));
            s.h.e().setDrawEnabled(false);
        };
        s.h.run(1.0f);  // the fade cover lifts
        for (int n = 1; n <= 18; ++n) {
            if (n == 6) {  // the card that waits for a tap on the demo pair, then the pair tapped
                s.tapPanel();
                s.h.run(8);
                shot("6");
                s.tap("Story/Cat1");
                continue;
            }
            s.showThrough(n);
            if (n == 7) s.h.run(0.4f);  // the absorbed cat has shrunk away
            shot(std::to_string(n));
            if (n == 15) {
                s.tap("Story/Cat3");
                shot("miss");
            }
        }
        s.tapPanel();
        shot("end");
    }
}

// One mutation of a JSON tree: a node picked at random is removed, retyped, cut short or buried
// thousands of levels deep.
std::string mutate(const std::string& text, std::mt19937& rng, std::string& what) {
    using nlohmann::ordered_json;
    ordered_json root = ordered_json::parse(text, nullptr, true, true);
    std::vector<ordered_json::json_pointer> nodes;
    std::vector<ordered_json::json_pointer> stack{ordered_json::json_pointer()};
    while (!stack.empty()) {
        auto p = stack.back();
        stack.pop_back();
        nodes.push_back(p);
        auto& v = root[p];
        if (v.is_object())
            for (auto& [k, _] : v.items()) stack.push_back(p / k);
        else if (v.is_array())
            for (size_t i = 0; i < v.size(); ++i) stack.push_back(p / i);
    }
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto p = nodes[pick(nodes.size())];
    auto& v = root[p];
    static const char* kValues[] = {R"("x")", "12345", "-1", "1e30", "3000000000", "true", "null", "[]", "{}", "[1]",
                                    R"(["a", "b"])", R"({"a": 1})", "[[1, 2]]", R"([{"name": 5}])"};
    int kind = (int)pick(5);
    what = p.to_string() + ": ";
    if (kind == 0 && !p.empty()) {
        auto parent = p.parent_pointer();
        if (root[parent].is_object()) root[parent].erase(p.back());
        else root[parent].erase(std::stoul(p.back()));
        what += "removed";
    } else if (kind == 1 && v.is_array() && !v.empty()) {
        v.erase(v.begin() + (long)pick(v.size()), v.end());
        what += "cut to " + std::to_string(v.size());
    } else if (kind == 2) {
        int depth = 2000 + (int)pick(3000);
        std::string deep(depth, '[');
        deep += "1" + std::string(depth, ']');
        if (p.empty()) return deep;
        std::string marker = "\"@@DEEP@@\"";
        v = "@@DEEP@@";
        std::string out = root.dump(1);
        out.replace(out.find(marker), marker.size(), deep);
        what += "nested " + std::to_string(depth);
        return out;
    } else if (kind == 3 && v.is_object() && v.contains("name")) {
        // A chain of children thousands deep.
        int depth = 2000 + (int)pick(3000);
        std::string chain;
        for (int i = 0; i < depth; ++i) chain += R"({"name": "n", "children": [)";
        chain += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i) chain += "]}";
        v["children"] = "@@DEEP@@";
        std::string out = root.dump(1), marker = "\"@@DEEP@@\"";
        out.replace(out.find(marker), marker.size(), "[" + chain + "]");
        what += "children chain " + std::to_string(depth);
        return out;
    } else {
        const char* nv = kValues[pick(std::size(kValues))];
        v = ordered_json::parse(nv);
        what += std::string("set to ") + nv;
    }
    return root.dump(1);
}

// The fault campaign that found the cases of SceneErrors.*: mutated copies of the real scene
// files, each loaded and played in its own process.
TEST(Tool, SceneMutations) {
    const int cases = gCases;
    const unsigned firstSeed = gFirstSeed;
    Harness probe;
    SceneCopy copy(probe.e().assetDir + "/scenes");
    int counts[4] = {};
    for (int i = 0; i < cases; ++i) {
        std::mt19937 rng(firstSeed + (unsigned)i);
        const std::string& file = copy.files[rng() % copy.files.size()];
        const std::string original = slurp(copy.dir + "/" + file);
        std::string what;
        copy.write(file, mutate(original, rng, what));
        const std::string scene = file == "Boot.json" ? "Boot" : "Game";
        Result r = isolated(copy.dir, scene);
        copy.write(file, original);
        counts[(int)r.outcome]++;
        const bool bare = r.outcome == Outcome::SceneError &&
                          (r.message.find("[json.exception") != std::string::npos || r.message.find(".json") == std::string::npos);
        if (r.outcome == Outcome::Crash || r.outcome == Outcome::OtherError || bare)
            ADD_FAILURE() << "seed " << firstSeed + i << " " << file << " " << what << " -> "
                          << (r.outcome == Outcome::Crash ? "CRASH " : bare ? "BARE " : "OTHER ") << r.message;
    }
    std::printf("loaded %d, scene errors %d, other errors %d, crashes %d\n", counts[0], counts[1], counts[2], counts[3]);
}

int printUsage() {
    std::fprintf(stderr,
                 "usage: grimpaw_test_tools results|replay-watch|run|story DIR\n"
                 "       grimpaw_test_tools scene-mutations [CASES [FIRST_SEED]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);  // takes GoogleTest's own options out
    if (argc < 2) return printUsage();
    const std::string tool = argv[1];
    const std::map<std::string, std::string> pictures{
        {"results", "Tool.Results"}, {"replay-watch", "Tool.ReplayWatch"}, {"run", "Tool.Run"}, {"story", "Tool.Story"}};
    std::string test;
    if (auto it = pictures.find(tool); it != pictures.end()) {
        if (argc != 3) return printUsage();
        gOutDir = argv[2];
        std::error_code ec;
        std::filesystem::create_directories(gOutDir, ec);
        if (!std::filesystem::is_directory(gOutDir)) {
            std::fprintf(stderr, "grimpaw_test_tools: cannot make the folder %s\n", gOutDir.c_str());
            return 2;
        }
        test = it->second;
    } else if (tool == "scene-mutations") {
        if (argc > 4) return printUsage();
        if (argc > 2) gCases = std::atoi(argv[2]);
        if (argc > 3) gFirstSeed = (unsigned)std::strtoul(argv[3], nullptr, 10);
        if (gCases <= 0) return printUsage();
        test = "Tool.SceneMutations";
    } else {
        return printUsage();
    }
    GTEST_FLAG_SET(filter, test);
    return RUN_ALL_TESTS();
}
