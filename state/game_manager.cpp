#include "state/game_manager.h"

#include "state/game_config.h"
#include "platform/core/device.h"
#include "platform/core/scene.h"
#include "platform/storage/store.h"
#include "state/save_notice.h"
#include "state/shared_texts.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
gp::Store& store() { return *gp::E().store; }

// Every screen of the main scene reaches the manager through Instance() without looking, so
// loading that scene fails unless it carries one.
[[maybe_unused]] const bool kRequiredInMainScene = [] {
    gp::requireInScene("Game", GameManager::kTypeName);
    return true;
}();
}  // namespace

const gp::Surface<GameManager> GameManager::kSurface{
    singletonFields(),
    gp::required("Game_mode_", &GameManager::runPanel),
    gp::required("Game_mode_SCS", &GameManager::shareCardPanel),
    gp::required("Tokuten", &GameManager::bonusButton),
    gp::required("Clear", &GameManager::resultsPanel),
    gp::required("ModeBTN_color", &GameManager::modeButton),
    gp::field("Score", &GameManager::score),
    gp::field("play_time", &GameManager::playTime),
    gp::required("kie", &GameManager::vanishSound),
    gp::required("miss", &GameManager::miss),
    gp::required("Hit", &GameManager::hitSound),
    gp::required("se_start", &GameManager::startSound),
    gp::required("kati", &GameManager::clackSound),
    gp::required("bon", &GameManager::boomSound),
    gp::required("usinokokuEnd1", &GameManager::strawDollClearedSound),
    gp::required("usinokokuEnd2", &GameManager::strawDollEndingSound),
};

void GameManager::Start() {
    audioSource = gameObject->get<gp::AudioPlayer>();
    gp::Store& s = store();
    story = s.GetInt(kStoryKey, 0);
    endings[0] = s.GetInt(kEndingKey1, 0);
    endings[1] = s.GetInt(kEndingKey2, 0);
    endings[2] = s.GetInt(kEndingKey3, 0);
    endings[3] = s.GetInt(kEndingKey4, 0);
    mode = s.GetInt(kModeKey, 0);
    language = s.GetInt(kLanguageKey, 0);
    languageDetected = s.GetInt(kLanguageDetectedKey, 0);
    returnsSinceAd = s.GetInt(kAdsKey, 0);
    for (size_t i = 0; i < kBestScoreKeys.size(); ++i) bestScores[i] = s.GetInt(kBestScoreKeys[i], 0);
    playerName = s.GetString(kNameKey, kDefaultName);

    // A mode or language that no screen can choose (a hand-edited or damaged save) is not played
    // with: every label would stay blank and the run's parameters would be missing. The mode
    // falls back to the first; the language is detected again, as on a first launch.
    if (!validMode(mode)) {
        gp::E().log.error("save: MODE " + std::to_string(mode) + " is not a mode; starting in mode 0");
        mode = 0;
    }
    if (!validLanguage(language)) {
        gp::E().log.error("save: SUB " + std::to_string(language) + " is not a language; detecting it again");
        language = 0;
        languageDetected = 0;
    }
    if (languageDetected == 0) detectLanguage();

    SharedTexts* texts = SharedTexts::instance();
    if (texts) {
        texts->applyLanguage(language);
        texts->writeGameTitles();
    }
    if (endings[0] == 1 && endings[1] == 1 && endings[2] == 1 && endings[3] == 1) bonusButton->SetActive(true);
    if (mode == 3) {
        if (auto* img = modeButton->get<gp::Image>()) img->color = gp::Color::rgba8(130, 30, 100, 255);
    }
    // A save folder that cannot be written (or is held by another copy) is told at once.
    showSaveNoticeIfNeeded(language);
}

void GameManager::detectLanguage() {
    std::string lang = gp::E().device->systemLanguage();
    gp::E().log.info("system language: " + lang);
    if (lang == "Japanese") language = 0;
    else if (lang == "English") language = 1;
    else if (lang == "ChineseTraditional") language = 2;
    else if (lang == "ChineseSimplified") language = 3;
    else if (lang == "Korean") language = 4;
    languageDetected = 1;
    store().SetInt(kLanguageDetectedKey, 1);
    saveLanguage();
}

void GameManager::playOnce(const gp::AudioClip& c) {
    if (audioSource) audioSource->PlayOneShot(c);
}

void GameManager::playStartSound() { playOnce(startSound); }
void GameManager::playVanishSound() { playOnce(vanishSound); }
void GameManager::playMissSound() { playOnce(miss); }
void GameManager::playClackSound() { playOnce(clackSound); }
void GameManager::playBoomSound() { playOnce(boomSound); }
void GameManager::playStrawDollClearedSound() { playOnce(strawDollClearedSound); }
void GameManager::playStrawDollEndingSound() { playOnce(strawDollEndingSound); }

void GameManager::flush() {
    // A failed save stays pending in the store, which logs why and tries again at the next one;
    // the player is told once.
    if (!store().Flush()) showSaveNoticeIfNeeded(language);
}

void GameManager::saveName() {
    store().SetString(kNameKey, playerName);
    flush();
}

void GameManager::saveStory() {
    store().SetInt(kStoryKey, story);
    flush();
}

void GameManager::saveEnding(int ending) {
    static constexpr const char* keys[4] = {kEndingKey1, kEndingKey2, kEndingKey3, kEndingKey4};
    if (ending >= 0 && ending <= 3) {
        endings[ending] = 1;
        store().SetInt(keys[ending], 1);
    }
    flush();
}

void GameManager::saveMode() {
    store().SetInt(kModeKey, mode);
    flush();
}

void GameManager::saveLanguage() {
    store().SetInt(kLanguageKey, language);
    flush();
}

void GameManager::saveBestScores() {
    for (size_t i = 0; i < kBestScoreKeys.size(); ++i) store().SetInt(kBestScoreKeys[i], bestScores[i]);
    flush();
}

void GameManager::saveReturnsSinceAd() {
    store().SetInt(kAdsKey, returnsSinceAd);
    flush();
}

int GameManager::insertBestScore(int s) {
    if (!validMode(mode)) return 0;
    int b = 3 * mode;
    if (s >= bestScores[b]) {
        bestScores[b + 2] = bestScores[b + 1];
        bestScores[b + 1] = bestScores[b];
        bestScores[b] = s;
        return 1;
    }
    if (s >= bestScores[b + 1]) {
        bestScores[b + 2] = bestScores[b + 1];
        bestScores[b + 1] = s;
        return 2;
    }
    if (s >= bestScores[b + 2]) {
        bestScores[b + 2] = s;
        return 3;
    }
    return 0;
}

void GameManager::handOverToResults() { StartCoroutine(handOver()); }

gp::Routine GameManager::handOver() {
    playOnce(hitSound);
    // The run's payouts still owed are settled into the final score before the results open;
    // the results, the best three, the rank, the online record and the share card all read it.
    if (settleRun) settleRun(*this);
    resultsPanel->SetActive(true);
    runPanel->SetActive(false);
    co_await gp::Wait(1.f);
}

}  // namespace grimpaw
