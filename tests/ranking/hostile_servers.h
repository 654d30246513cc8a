// The score board's hand-outs for tests against hostile or failing servers on the loopback:
// short timeouts, a frame loop stepped in real time until the network is idle, a server that
// never answers, and the ranking view opened on the main scene against a server at a port.
#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "loopback_server.h"
#include "platform/storage/config.h"
#include "platform/core/ui.h"
#include "ranking/score_board.h"
#include "ranking/score_list.h"
#include "state/game_config.h"

namespace gp::test {

using WallClock = std::chrono::steady_clock;

// Small timeouts keep each case near a second; the game's defaults are 5 s and 15 s.
constexpr double kConnectTimeout = 0.5;
constexpr double kTotalTimeout = 1.0;
// What the test allows past a timeout before it calls the request stuck.
constexpr double kSlackSeconds = 1.5;
// A frame that waited on the network would take a whole timeout; half of one leaves room for a
// loaded machine (a sanitizer build beside other tests) without hiding a blocking call.
constexpr double kLongestFrameSeconds = kTotalTimeout / 2;

const char* const kAppId = "app-id-S3CRET";
const char* const kRestKey = "rest-key-S3CRET";
const char* const kClientId = "client-id-S3CRET";
const char* const kDeleteHash = "DeLeTeHaSh42";

inline void useTestLimits(Config& c) {
    c.httpConnectTimeout = kConnectTimeout;
    c.httpTotalTimeout = kTotalTimeout;
}

// Steps frames in real time until the network is idle or `limit` seconds have passed; returns
// the seconds it took, and the longest frame and the number of frames meanwhile.
struct Waited {
    double seconds = 0, longestFrame = 0;
    int frames = 0;
};
template <class Done>
Waited stepUntil(Harness& h, double limit, Done done) {
    Waited w;
    auto start = WallClock::now();
    while (!done() && std::chrono::duration<double>(WallClock::now() - start).count() < limit) {
        auto f = WallClock::now();
        h.frames(1);
        w.longestFrame = std::max(w.longestFrame, std::chrono::duration<double>(WallClock::now() - f).count());
        ++w.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    w.seconds = std::chrono::duration<double>(WallClock::now() - start).count();
    return w;
}

// Waits, saying nothing, until the client hangs up.
inline void stall(LoopbackServer& s, int c, const std::string&) {
    char b[256];
    while (!s.stopping && recv(c, b, sizeof b, 0) > 0) {
    }
}

// ---- The ranking view against a server ---------------------------------------------------------

struct Board {
    Harness h;
    explicit Board(int language = 1) : h(savedDir({{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}}), 7, false) { open(); }
    Board(int language, bool draw) : h(savedDir({{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}}), 7, draw) { open(); }
    ~Board() { grimpaw::setSeedTicketsWanted(true); }
    void open() {
        h.load("Game");
        h.frames(1);
        h.tap(h.find("Title/Buttons/Ranking"));
        h.frames(1);
    }
    // The board at `port` (a server of one request: the view asks no seed tickets of it).
    void useServer(int port) {
        grimpaw::setSeedTicketsWanted(false);
        auto& c = grimpaw::gameConfig(h.e());
        c.scoreServerUrl = "http://127.0.0.1:" + std::to_string(port) + "/parse";
        c.scoreAppId = kAppId;
        c.scoreRestKey = kRestKey;
        c.imageClientId = kClientId;
        useTestLimits(c);
    }
    void openList(int mode) {
        h.tap(h.find("Ranking/Tabs/Btn" + std::to_string(mode)));
        h.frames(1);
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (GameObject* o : h.find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>()->nodes)
            out.push_back(o->find("Text")->get<Label>()->text);
        return out;
    }
    Label* notice() {
        auto& list = h.find("Ranking/Board/List/Box")->get<grimpaw::ScoreList>()->nodes;
        return list.size() == 1 ? list[0]->find("Text")->get<Label>() : nullptr;
    }
};

}  // namespace gp::test
