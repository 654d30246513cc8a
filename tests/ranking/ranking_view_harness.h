// The ranking view opened from the title of the real main scene, as a player would: its buttons,
// its list's rows, and the board it asks set to a server on the loopback.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/storage/config.h"
#include "platform/net/http.h"
#include "platform/core/ui.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "state/game_config.h"

namespace gp::test {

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
    grimpaw::ScoreList& list() { return *h->find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>(); }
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

}  // namespace gp::test
