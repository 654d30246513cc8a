// The results screen just after a run, on the real main scene and a save prepared beforehand.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ads/banner_ad.h"
#include "harness.h"
#include "state/game_manager.h"

namespace gp::test {

using Saved = std::map<std::string, int>;

// A run that has just ended: the manager holds its score and play time.
struct RunEnd {
    int score = 0;
    float playTime = 30.f;
    int mode = 0;
    int language = 1;
};

// Saves `saved` (plus the language and a seen story) into a fresh save directory.
inline std::string saveDir(const Saved& saved, int language) {
    std::map<std::string, int> keys{{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}};
    for (auto& [k, v] : saved) keys[k] = v;
    return savedDir(keys);
}

// Boots the main scene on that save, plays the part of the run (its start removes the banner,
// its end leaves score and play time in the manager) and shows the results panel.
inline std::unique_ptr<Harness> resultsAfter(const RunEnd& r, const Saved& saved = {}, uint64_t seed = 7, bool draw = false) {
    auto h = std::make_unique<Harness>(saveDir(saved, r.language), seed, draw);
    h->load("Game");
    h->frames(1);
    grimpaw::GameManager* gm = grimpaw::GameManager::instance();
    gm->mode = r.mode;
    gm->score = r.score;
    gm->playTime = r.playTime;
    h->find("Ads")->get<grimpaw::BannerAd>()->removeBanner();
    h->find("Title")->SetActive(false);
    h->find("Results")->SetActive(true);
    h->frames(1);
    return h;
}

}  // namespace gp::test
