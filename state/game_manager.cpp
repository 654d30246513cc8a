#include "state/game_manager.h"

#include "platform/config.h"
#include "platform/device.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "results/share_card.h"
#include "results/upload_and_post.h"
#include "run/run_controller.h"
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
    gp::required("Game_mode_", &GameManager::Game_mode_),
    gp::required("Game_mode_SCS", &GameManager::Game_mode_SCS),
    gp::required("Tokuten", &GameManager::Tokuten),
    gp::required("Clear", &GameManager::Clear),
    gp::required("ModeBTN_color", &GameManager::ModeBTN_color),
    gp::field("Score", &GameManager::Score),
    gp::field("play_time", &GameManager::play_time),
    gp::required("kie", &GameManager::kie),
    gp::required("miss", &GameManager::miss),
    gp::required("Hit", &GameManager::Hit),
    gp::required("se_start", &GameManager::se_start),
    gp::required("kati", &GameManager::kati),
    gp::required("bon", &GameManager::bon),
    gp::required("usinokokuEnd1", &GameManager::usinokokuEnd1),
    gp::required("usinokokuEnd2", &GameManager::usinokokuEnd2),
    gp::method("Se_start", &GameManager::Se_start),
    gp::method("Se", &GameManager::Se),
    gp::method("Se_no", &GameManager::Se_no),
    gp::method("Se_kati", &GameManager::Se_kati),
    gp::method("Se_bon", &GameManager::Se_bon),
    gp::method("Se_usinokoku1", &GameManager::Se_usinokoku1),
    gp::method("Se_usinokoku2", &GameManager::Se_usinokoku2),
    gp::method("Ranking", &GameManager::Ranking),
    gp::method("RC", &GameManager::RC),
    gp::method("Call", &GameManager::Call),
    gp::method("Scs", &GameManager::Scs),
};

void GameManager::Start() {
    audioSource = gameObject->get<gp::AudioPlayer>();
    gp::Store& s = store();
    story = s.GetInt(KEY_STORY, 0);
    still[0] = s.GetInt(KEY_STILL1, 0);
    still[1] = s.GetInt(KEY_STILL2, 0);
    still[2] = s.GetInt(KEY_STILL3, 0);
    still[3] = s.GetInt(KEY_STILL4, 0);
    mode = s.GetInt(KEY_MODE, 0);
    sub = s.GetInt(KEY_SUB, 0);
    startSub = s.GetInt(KEY_STARTSUB, 0);
    ads = s.GetInt(KEY_ADS, 0);
    for (size_t i = 0; i < KEY_HIS.size(); ++i) hiscore[i] = s.GetInt(KEY_HIS[i], 0);
    play_name = s.GetString(KEY_NAME, kDefaultName);

    // A mode or language that no screen can choose (a hand-edited or damaged save) is not played
    // with: every label would stay blank and the run's parameters would be missing. The mode
    // falls back to the first; the language is detected again, as on a first launch.
    if (!validMode(mode)) {
        gp::E().log.error("save: MODE " + std::to_string(mode) + " is not a mode; starting in mode 0");
        mode = 0;
    }
    if (!validLanguage(sub)) {
        gp::E().log.error("save: SUB " + std::to_string(sub) + " is not a language; detecting it again");
        sub = 0;
        startSub = 0;
    }
    if (startSub == 0) Localise();

    Game_mode_2* texts = Game_mode_2::Instance();
    if (texts) {
        texts->Sub_henkan(sub);
        texts->GrimpawTitleText();
    }
    if (still[0] == 1 && still[1] == 1 && still[2] == 1 && still[3] == 1 && Tokuten) Tokuten->SetActive(true);
    if (mode == 3 && ModeBTN_color) {
        if (auto* img = ModeBTN_color->get<gp::Image>()) img->color = gp::Color::rgba8(130, 30, 100, 255);
    }
    // A save folder that cannot be written (or is held by another copy) is told at once.
    showSaveNoticeIfNeeded(sub);
}

void GameManager::Localise() {
    std::string lang = gp::E().device->systemLanguage();
    gp::E().log.info("system language: " + lang);
    if (lang == "Japanese") sub = 0;
    else if (lang == "English") sub = 1;
    else if (lang == "ChineseTraditional") sub = 2;
    else if (lang == "ChineseSimplified") sub = 3;
    else if (lang == "Korean") sub = 4;
    startSub = 1;
    store().SetInt(KEY_STARTSUB, 1);
    SaveGameData_Sub();
}

void GameManager::shot(const gp::AudioClip& c) {
    if (audioSource) audioSource->PlayOneShot(c);
}

void GameManager::Se_start() { shot(se_start); }
void GameManager::Se() { shot(kie); }
void GameManager::Se_no() { shot(miss); }
void GameManager::Se_kati() { shot(kati); }
void GameManager::Se_bon() { shot(bon); }
void GameManager::Se_usinokoku1() { shot(usinokokuEnd1); }
void GameManager::Se_usinokoku2() { shot(usinokokuEnd2); }

void GameManager::flush() {
    // A failed save stays pending in the store, which logs why and tries again at the next one;
    // the player is told once.
    if (!store().Flush()) showSaveNoticeIfNeeded(sub);
}

void GameManager::SaveGameData_Name() {
    store().SetString(KEY_NAME, play_name);
    flush();
}

void GameManager::SaveGameData_Story() {
    store().SetInt(KEY_STORY, story);
    flush();
}

void GameManager::SaveGameData_Still(int num) {
    static constexpr const char* keys[4] = {KEY_STILL1, KEY_STILL2, KEY_STILL3, KEY_STILL4};
    if (num >= 0 && num <= 3) {
        still[num] = 1;
        store().SetInt(keys[num], 1);
    }
    flush();
}

void GameManager::SaveGameData_Mode() {
    store().SetInt(KEY_MODE, mode);
    flush();
}

void GameManager::SaveGameData_Sub() {
    store().SetInt(KEY_SUB, sub);
    flush();
}

void GameManager::SaveScore() {
    for (size_t i = 0; i < KEY_HIS.size(); ++i) store().SetInt(KEY_HIS[i], hiscore[i]);
    flush();
}

void GameManager::SaveGameData_Ads() {
    store().SetInt(KEY_ADS, ads);
    flush();
}

int GameManager::InsertBestScore(int s) {
    if (!validMode(mode)) return 0;
    int b = 3 * mode;
    if (s >= hiscore[b]) {
        hiscore[b + 2] = hiscore[b + 1];
        hiscore[b + 1] = hiscore[b];
        hiscore[b] = s;
        return 1;
    }
    if (s >= hiscore[b + 1]) {
        hiscore[b + 2] = hiscore[b + 1];
        hiscore[b + 1] = s;
        return 2;
    }
    if (s >= hiscore[b + 2]) {
        hiscore[b + 2] = s;
        return 3;
    }
    return 0;
}

void GameManager::Ranking() { StartCoroutine(RC()); }

gp::Routine GameManager::RC() {
    shot(Hit);
    // The run's payouts still owed are settled into the final score before the results open;
    // the results, the best three, the rank, the online record and the share card all read it.
    if (Game_mode_)
        if (auto* run = Game_mode_->get<Game_mode>()) {
            play_time = run->play_time;
            run->SettleScore();
        }
    if (Clear) Clear->SetActive(true);
    if (Game_mode_) Game_mode_->SetActive(false);
    co_await gp::Wait(1.f);
}

void GameManager::Call() { StartCoroutine(Scs()); }

gp::Routine GameManager::Scs() {
    const uint64_t share = ++shares_;
    // Kept across the waits below, so held by reference: null should the card be gone.
    gp::Ref<grimpaw::Game_mode_SCS> card = Game_mode_SCS ? Game_mode_SCS->get<grimpaw::Game_mode_SCS>() : nullptr;
    const double shownAt = gp::E().clock.time;
    if (Game_mode_SCS) {
        Game_mode_SCS->SetActive(true);
        if (auto* c = card.get()) {
            c->HoldForPicture();  // a close waits for the picture
            c->Down();
        }
    }
    if (Clear) Clear->SetActive(false);
    co_await gp::Wait(kSharePictureAfter);
    static constexpr LanguageRow prefix{"Grimpawで", "Grimpaw score is", "獲得了Grimpaw得分", "获得了Grimpaw得分",
                                        "Grimpaw에서"};
    static constexpr LanguageRow suffix{"の毒を生み出した！ ", "!  ", "分!  ", "分!  ", "점을 얻었다!  "};
    if (validLanguage(sub)) {
        std::string text = std::string(prefix[sub]) + std::to_string(Score) + suffix[sub] + gp::E().config->website + " ";
        // The upload and post go on after the card is hidden, as a routine of this manager.
        StartCoroutine(TweetManager::TweetWithScreenShot(text));
    }
    // The upload routine takes its picture at the end of the frame it starts in; from the next
    // frame on the card may close.
    co_await gp::NextFrame{};
    if (auto* c = card.get()) c->PictureTaken();
    co_await gp::Wait(kShareCardSeconds - (float)(gp::E().clock.time - shownAt));
    // A share begun after this card was closed owns the card now; a card that kept its picture
    // in the player's folder stays until the player closes it.
    if (share != shares_) co_return;
    if (auto* c = card.get(); c && c->staysOpen()) co_return;
    if (Clear) Clear->SetActive(true);
    if (Game_mode_SCS) Game_mode_SCS->SetActive(false);
}

}  // namespace grimpaw
