#include "results/share_card.h"

#include "platform/engine.h"
#include "platform/text_layout.h"
#include "results/results_screen.h"
#include "run/number_format.h"
#include "run/piece.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"

namespace grimpaw {

const gp::Surface<Game_mode_SCS> Game_mode_SCS::kSurface{
    gp::required("Cat_template", &Game_mode_SCS::Cat_template),
    gp::required("Cat_plice", &Game_mode_SCS::Cat_plice),
    gp::required("mode_TEXT", &Game_mode_SCS::mode_TEXT),
    gp::required("score_TEXT", &Game_mode_SCS::score_TEXT),
    gp::required("Omikuzi", &Game_mode_SCS::Omikuzi),
    gp::required("saved", &Game_mode_SCS::saved),
    gp::method("Down", &Game_mode_SCS::Down),
    gp::method("OmikuziP", &Game_mode_SCS::OmikuziP),
    gp::method("CreateObake", &Game_mode_SCS::CreateObake),
    gp::method("Close", &Game_mode_SCS::Close),
};

void Game_mode_SCS::OnEnable() {
    if (written_) return;
    written_ = true;
    write();
}

void Game_mode_SCS::write() {
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!gm) return;
    int sub = gm->sub, mode = gm->mode;
    // The mode's name is its ranking category's caption.
    if (mode >= 0 && mode <= 3)
        if (std::string name = Game_mode_2::categoryCaption(sub, mode + 1); !name.empty()) text = name;
    if (texts) {
        if (mode_TEXT) mode_TEXT->font = texts->font(sub);
        if (Omikuzi) Omikuzi->font = texts->font(sub);
    }
    if (mode_TEXT) mode_TEXT->SetText(text);
    if (auto* l = score_TEXT ? score_TEXT->get<gp::Label>() : nullptr)
        l->SetText("<color=#FEFFD7>Score…" + withSeparators(gm->Score) + "</color>\n<size=40>Play time…" +
                   Clear::formatF1(gm->play_time) + "sec</size>");
    OmikuziP();
}

void Game_mode_SCS::OmikuziP() {
    GameManager* gm = GameManager::Instance();
    int sub = gm ? gm->sub : -1;
    const auto& list = fortunes(sub);
    if (!list.empty()) {
        omikuzi = fortuneHeading(sub);
        omikuzi += list[(size_t)gp::E().random.range(0, (int)list.size())];
    }
    if (Omikuzi) Omikuzi->SetText(omikuzi);
}

void Game_mode_SCS::Down() {
    auto& rnd = gp::E().random;
    // One share in twenty-one brings twenty Grimpaws all from the same first kinds.
    if (rnd.range(0, 21) == 20) {
        int k = rnd.range(0, 6);
        for (int i = 0; i < 20; ++i) CreateObake(k);
        return;
    }
    for (int i = 0; i < 20; ++i) CreateObake(rnd.range(0, 5));
}

void Game_mode_SCS::CreateObake(int mode_kind) {
    if (!Cat_template || !Cat_plice) return;
    auto& e = gp::E();
    gp::GameObject* cat = e.Instantiate(Cat_template, Cat_plice);
    float x = e.random.range(-175.f, 175.f), y = e.random.range(50.f, 400.f);
    cat->t.pos = {x, y, 0};
    int kind = mode_kind <= 1 ? 0 : e.random.range(0, mode_kind);
    if (auto* g = cat->get<Grimpaw>()) g->SetKind(kind);
}

void Game_mode_SCS::Close() {
    if (pictureDue_) {
        closeAsked_ = true;
        return;
    }
    closeNow();
}

void Game_mode_SCS::HoldForPicture() {
    pictureDue_ = true;
    closeAsked_ = false;
    staysOpen_ = false;
    // The picture is of the whole screen: the last share's message is not in it.
    if (saved) saved->gameObject->SetActive(false);
}

std::string Game_mode_SCS::savedText(int sub, const std::string& shownPath) {
    static constexpr LanguageRow kSaved{"画像を保存しました：\n", "Picture saved to\n", "圖片已儲存至：\n",
                                        "图片已保存到：\n", "사진을 저장했습니다:\n"};
    static constexpr LanguageRow kNotSaved{"画像を保存できませんでした", "The picture could not be saved",
                                           "無法儲存圖片", "无法保存图片", "사진을 저장하지 못했습니다"};
    size_t l = validLanguage(sub) ? (size_t)sub : 1;
    return shownPath.empty() ? std::string(kNotSaved[l]) : kSaved[l] + gp::text::literalText(shownPath);
}

void Game_mode_SCS::PictureSaved(const std::string& shownPath) {
    staysOpen_ = true;
    if (!saved) return;
    GameManager* gm = GameManager::Instance();
    int sub = gm ? gm->sub : 1;
    if (Game_mode_2* texts = Game_mode_2::Instance(); texts && validLanguage(sub)) saved->font = texts->font(sub);
    saved->SetText(savedText(sub, shownPath));
    saved->gameObject->SetActive(true);
}

void Game_mode_SCS::PictureTaken() {
    pictureDue_ = false;
    if (closeAsked_) {
        closeAsked_ = false;
        closeNow();
    }
}

void Game_mode_SCS::closeNow() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Clear) gm->Clear->SetActive(true);
    gameObject->SetActive(false);
}

}  // namespace grimpaw
