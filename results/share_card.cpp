#include "results/share_card.h"

#include <cstdint>

#include "platform/core/engine.h"
#include "state/game_config.h"
#include "platform/core/ref.h"
#include "platform/render/text_layout.h"
#include "results/results_screen.h"
#include "results/upload_and_post.h"
#include "run/piece.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/number_format.h"
#include "state/shared_texts.h"

namespace grimpaw {

namespace {
uint64_t shares = 0;  // share sequences begun (a sequence lives as long as its scene's manager)
}  // namespace

const gp::Surface<ShareCard> ShareCard::kSurface{
    gp::required("Cat_template", &ShareCard::grimpawTemplate),
    gp::required("Cat_plice", &ShareCard::grimpawParent),
    gp::required("mode_TEXT", &ShareCard::modeText),
    gp::required("score_TEXT", &ShareCard::scoreText),
    gp::required("Omikuzi", &ShareCard::fortuneLabel),
    gp::required("saved", &ShareCard::savedLabel),
    gp::method("Close", &ShareCard::close),
};

void ShareCard::OnEnable() {
    if (written_) return;
    written_ = true;
    write();
}

void ShareCard::write() {
    GameManager* gm = GameManager::instance();
    SharedTexts* texts = SharedTexts::instance();
    if (!gm) return;
    int language = gm->language, mode = gm->mode;
    // The mode's name is its ranking category's caption.
    if (mode >= 0 && mode <= 3)
        if (std::string name = SharedTexts::categoryCaption(language, mode + 1); !name.empty()) modeName = name;
    if (texts) {
        modeText->font = texts->font(language);
        fortuneLabel->font = texts->font(language);
    }
    modeText->SetText(modeName);
    if (auto* l = scoreText->get<gp::Label>())
        l->SetText("<color=#FEFFD7>Score…" + withSeparators(gm->score) + "</color>\n<size=40>Play time…" +
                   ResultsScreen::formatPlayTime(gm->playTime) + "sec</size>");
    drawFortune();
}

void ShareCard::drawFortune() {
    GameManager* gm = GameManager::instance();
    int language = gm ? gm->language : -1;
    const auto& list = fortunes(language);
    if (!list.empty()) {
        fortune = fortuneHeading(language);
        fortune += list[(size_t)gp::E().random.range(0, (int)list.size())];
    }
    fortuneLabel->SetText(fortune);
}

void ShareCard::dropGrimpaws() {
    auto& rnd = gp::E().random;
    // One share in twenty-one brings twenty Grimpaws all from the same first kinds.
    if (rnd.range(0, 21) == 20) {
        int k = rnd.range(0, 6);
        for (int i = 0; i < 20; ++i) dropGrimpaw(k);
        return;
    }
    for (int i = 0; i < 20; ++i) dropGrimpaw(rnd.range(0, 5));
}

void ShareCard::dropGrimpaw(int kindCount) {
    auto& e = gp::E();
    gp::GameObject* cat = e.Instantiate(grimpawTemplate, grimpawParent);
    float x = e.random.range(-175.f, 175.f), y = e.random.range(50.f, 400.f);
    cat->t.pos = {x, y, 0};
    int kind = kindCount <= 1 ? 0 : e.random.range(0, kindCount);
    if (auto* g = cat->get<GhostCat>()) g->setKind(kind);
}

void ShareCard::close() {
    if (pictureDue_) {
        closeAsked_ = true;
        return;
    }
    closeNow();
}

void ShareCard::holdForPicture() {
    pictureDue_ = true;
    closeAsked_ = false;
    staysOpen_ = false;
    // The picture is of the whole screen: the last share's message is not in it.
    savedLabel->gameObject->SetActive(false);
}

std::string ShareCard::savedText(int language, const std::string& shownPath) {
    static constexpr LanguageRow kSaved{"画像を保存しました：\n", "Picture saved to\n", "圖片已儲存至：\n",
                                        "图片已保存到：\n", "사진을 저장했습니다:\n"};
    static constexpr LanguageRow kNotSaved{"画像を保存できませんでした", "The picture could not be saved",
                                           "無法儲存圖片", "无法保存图片", "사진을 저장하지 못했습니다"};
    size_t l = validLanguage(language) ? (size_t)language : 1;
    return shownPath.empty() ? std::string(kNotSaved[l]) : kSaved[l] + gp::text::literalText(shownPath);
}

void ShareCard::pictureSaved(const std::string& shownPath) {
    staysOpen_ = true;
    GameManager* gm = GameManager::instance();
    int language = gm ? gm->language : 1;
    if (SharedTexts* texts = SharedTexts::instance(); texts && validLanguage(language)) savedLabel->font = texts->font(language);
    savedLabel->SetText(savedText(language, shownPath));
    savedLabel->gameObject->SetActive(true);
}

void ShareCard::pictureTaken() {
    pictureDue_ = false;
    if (closeAsked_) {
        closeAsked_ = false;
        closeNow();
    }
}

void ShareCard::closeNow() {
    GameManager* gm = GameManager::instance();
    if (gm && gm->resultsPanel) gm->resultsPanel->SetActive(true);
    gameObject->SetActive(false);
}

void openShareCard(GameManager& gm) { gm.StartCoroutine(showShareCard(gm)); }

gp::Routine showShareCard(GameManager& gm) {
    const uint64_t share = ++shares;
    // Kept across the waits below, so held by reference: null should the card be gone.
    gp::Ref<grimpaw::ShareCard> card = gm.shareCardPanel ? gm.shareCardPanel->get<grimpaw::ShareCard>() : nullptr;
    const double shownAt = gp::E().clock.time;
    if (gm.shareCardPanel) {
        gm.shareCardPanel->SetActive(true);
        if (auto* c = card.get()) {
            c->holdForPicture();  // a close waits for the picture
            c->dropGrimpaws();
        }
    }
    if (gm.resultsPanel) gm.resultsPanel->SetActive(false);
    co_await gp::Wait(kSharePictureAfter);
    static constexpr LanguageRow prefix{"Grimpawで", "Grimpaw score is", "獲得了Grimpaw得分", "获得了Grimpaw得分",
                                        "Grimpaw에서"};
    static constexpr LanguageRow suffix{"の毒を生み出した！ ", "!  ", "分!  ", "分!  ", "점을 얻었다!  "};
    if (validLanguage(gm.language)) {
        std::string text = std::string(prefix[gm.language]) + std::to_string(gm.score) + suffix[gm.language] + gameConfig().website + " ";
        // The upload and post go on after the card is hidden, as a routine of the manager.
        gm.StartCoroutine(TweetManager::postWithScreenshot(text));
    }
    // The upload routine takes its picture at the end of the frame it starts in; from the next
    // frame on the card may close.
    co_await gp::NextFrame{};
    if (auto* c = card.get()) c->pictureTaken();
    co_await gp::Wait(kShareCardSeconds - (float)(gp::E().clock.time - shownAt));
    // A share begun after this card was closed owns the card now; a card that kept its picture
    // in the player's folder stays until the player closes it.
    if (share != shares) co_return;
    if (auto* c = card.get(); c && c->staysOpen()) co_return;
    if (gm.resultsPanel) gm.resultsPanel->SetActive(true);
    if (gm.shareCardPanel) gm.shareCardPanel->SetActive(false);
}

}  // namespace grimpaw
