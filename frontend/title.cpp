#include "frontend/title.h"

#include "ads/ad_sdk.h"
#include "ads/banner_ad.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "state/game_manager.h"
#include "state/game_mode_2.h"

namespace grimpaw {

using gp::E;

// ---------------------------------------------------------------- Oping

const gp::Surface<Oping> Oping::kSurface{
    gp::required("sine_1", &Oping::sine_1),
    gp::required("sine_1_UI", &Oping::sine_1_UI),
    gp::required("sine_2", &Oping::sine_2),
    gp::required("sine_3", &Oping::sine_3),
    gp::required("sine_4", &Oping::sine_4),
    gp::requiredCarrying<grimpaw::Sub_Oping_CreaPic>("sine_5", &Oping::sine_5),
    gp::required("Op", &Oping::Op),
    gp::required("OpBTN", &Oping::OpBTN),
    gp::required("Cat", &Oping::Cat),
    gp::required("BIGCat", &Oping::BIGCat),
    gp::required("BIGCat_plice", &Oping::BIGCat_plice),
    gp::required("GoogleAD", &Oping::GoogleAD),
    gp::required("BannerBlack", &Oping::BannerBlack),
    gp::required("OpingFade", &Oping::OpingFade),
    gp::required("ModeBTN_color", &Oping::ModeBTN_color),
    gp::required("btn", &Oping::btn),
    gp::requiredCarrying<grimpaw::Sub_Oping_menu>("MenuCanvas", &Oping::MenuCanvas),
    gp::field("story", &Oping::story),
    gp::required("inputField", &Oping::inputField),
    gp::required("text", &Oping::text),
    gp::method("Game", &Oping::Game),
    gp::method("Start_go", &Oping::Start_go),
    gp::method("Suti", &Oping::Suti),
    gp::method("Msentaku", &Oping::Msentaku),
    gp::method("Ranking", &Oping::Ranking),
    gp::method("Menu", &Oping::Menu),
    gp::method("Menu_", &Oping::Menu_),
    gp::method("Vetchwood", &Oping::Vetchwood),
    gp::method("InputText", &Oping::InputText),
    gp::method("InputTextEnter", &Oping::InputTextEnter),
    gp::method("Sub", &Oping::Sub),
    gp::method("Huru", &Oping::Huru),
    gp::method("Huru_", &Oping::Huru_),
    gp::method("OnMaus", &Oping::OnMaus),
    gp::method("OutMaus", &Oping::OutMaus),
};

void Oping::Start() {
    Sub_Oping_menu = MenuCanvas->get<grimpaw::Sub_Oping_menu>();
    Sub_Oping_CreaPic = sine_5->get<grimpaw::Sub_Oping_CreaPic>();
    CashGoogle = GoogleAD->get<AdMob>();
    Game_mode_2::Instance()->Mode_henkan(GameManager::Instance()->mode);
    if (!ads::adsEnabled()) BannerBlack->SetActive(false);  // no banner, so no strip behind it
    // The title loop, quietly (its volume is scene data), until the run or the story hides
    // the title.
    if (auto* music = gameObject->get<gp::AudioPlayer>()) music->Play();
}

void Oping::Game() {
    if (!takesPresses()) return;
    started_ = true;
    auto* gm = GameManager::Instance();
    gm->Se_start();
    if (CashGoogle) CashGoogle->AdHide();
    BannerBlack->SetActive(false);
    if (E().random.range(0, 10) == 1)
        bigCatBurst();
    else
        OpingFade->SetActive(true);
    StartCoroutine(Start_go());
}

// Five big cats of random size pop up over the screen and vanish after 3 seconds.
void Oping::bigCatBurst() {
    for (int i = 0; i < 5; ++i) {
        gp::GameObject* c = E().Instantiate(BIGCat, BIGCat_plice);
        float x = E().random.range(-175.f, 175.f);
        float y = E().random.range(0.f, 600.f);
        c->t.pos = {x, y, 0};
        float s = E().random.range(3.f, 6.f);
        c->t.scale = {s, s, 0};
        E().Destroy(c, 3);
    }
}

gp::Routine Oping::Start_go() {
    story = GameManager::Instance()->story;
    co_await gp::Wait(0.7f);
    if (story == 1) {
        sine_1->SetActive(true);
        sine_1_UI->SetActive(true);
    } else {
        sine_3->SetActive(true);
    }
    Op->SetActive(false);
    OpBTN->SetActive(false);
    Cat->SetActive(false);
}

void Oping::Suti() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_2->SetActive(true);
    Game_mode_2::Instance()->Scine2();
}

void Oping::Msentaku() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    gm->Se();
    gm->mode += 1;
    bool allEndings = gm->still[0] == 1 && gm->still[1] == 1 && gm->still[2] == 1 && gm->still[3] == 1;
    if (gm->mode == 1 || gm->mode == 2) {
        ModeBTN_color->color = kModeRed;
    } else if (gm->mode == 3 && allEndings) {
        ModeBTN_color->color = kModePurple;
    } else {
        // Past the last mode on offer: back to the first.
        ModeBTN_color->color = kModeRed;
        gm->mode = 0;
    }
    Game_mode_2::Instance()->Mode_henkan(gm->mode);
    gm->SaveGameData_Mode();
}

void Oping::Ranking() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_4->SetActive(true);
    auto* t = Game_mode_2::Instance();
    t->RankingTitlle_top();
    t->RankingTitlle(1, 2);
    t->RankingTitlle(2, 3);
    t->RankingTitlle(3, 4);
    t->RankingTitlle(4, 5);
    t->RankingTitlle(5, 6);
}

void Oping::Menu() {
    if (!takesPresses()) return;
    Sub_Oping_menu->TextChange();
    auto* gm = GameManager::Instance();
    gm->Se_start();
    OpBTN->SetActive(false);
    Cat->SetActive(false);
    MenuCanvas->SetActive(true);
    if (gm->play_name != GameManager::kDefaultName) {
        // Setting the field's text counts as a change: the name label follows it.
        inputField->SetText(gm->play_name);
        InputText();
    }
}

void Oping::Menu_() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    OpBTN->SetActive(true);
    Cat->SetActive(true);
    MenuCanvas->SetActive(false);
}

void Oping::Vetchwood() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    E().device->openURL(E().config->website);
}

void Oping::InputText() { text->SetText(inputField->text); }

void Oping::InputTextEnter() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    gm->play_name = text->text;
    gm->SaveGameData_Name();
}

void Oping::Sub() {
    if (!takesPresses()) return;
    auto* gm = GameManager::Instance();
    auto* t = Game_mode_2::Instance();
    gm->Se();
    gm->sub += 1;
    if (gm->sub > 4) gm->sub = 0;
    t->Sub_henkan(gm->sub);
    gm->SaveGameData_Sub();
    Sub_Oping_menu->TextChange();
    t->GrimpawTitleText();
}

void Oping::Huru() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se_start();
    sine_5->SetActive(true);
    OpBTN->SetActive(false);
    Cat->SetActive(false);
    Sub_Oping_CreaPic->TextChange();
}

void Oping::Huru_() {
    if (!takesPresses()) return;
    GameManager::Instance()->Se();
    sine_5->SetActive(false);
    OpBTN->SetActive(true);
    Cat->SetActive(true);
}

void Oping::OnMaus(int num) {
    if (!takesPresses()) return;
    if (num < 0 || num >= (int)btn.size() || !btn[num]) return;
    E().tweens->scale(btn[num], gp::Vec3{1.08f, 1.08f, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

void Oping::OutMaus(int num) {
    if (num < 0 || num >= (int)btn.size() || !btn[num]) return;
    E().tweens->scale(btn[num], gp::Vec3{1, 1, 1}, 0.5f)->setEase(gp::Ease::OutElastic);
}

// ---------------------------------------------------------------- menu texts

const gp::Surface<Sub_Oping_menu> Sub_Oping_menu::kSurface{
    gp::required("menu", &Sub_Oping_menu::menu),
    gp::required("names", &Sub_Oping_menu::names),
    gp::required("sub", &Sub_Oping_menu::sub),
    gp::required("create", &Sub_Oping_menu::create),
    gp::required("setumei", &Sub_Oping_menu::setumei),
    gp::method("TextChange", &Sub_Oping_menu::TextChange),
};

void Sub_Oping_menu::TextChange() {
    struct Texts { const char *menu, *names, *sub, *create, *welcome, *mail; };
    static const Texts kTexts[5] = {
        {"メニュー", "名前（10文字以内）", "言語", "企画制作", "レビュー・実況・雑誌掲載等、大歓迎です！", "メール："},
        {"MENU", "Name（Up to 10 characters）", "Language", "Created by",
         "We welcome reviews, live reviews, magazines, etc.", "Mail："},
        {"設置", "名稱（最多10個字符）", "語言", "作者", "我們歡迎評測，實況，雜誌刊登等。", "Mail："},
        {"设置", "名称（最多10个字符）", "语言", "作者", "我们欢迎评测，实况，杂志刊登等。", "Mail："},
        {"메뉴", "이름 (최대 10 자)", "언어", "기획 제작", "멘트, 실황, 잡지 게재 등 환영합니다!", "Mail："},
    };
    int s = GameManager::Instance()->sub;
    if (s < 0 || s > 4) return;
    const Texts& t = kTexts[s];
    const gp::FontRef& f = Game_mode_2::Instance()->font(s);
    auto put = [&](gp::Label* l, std::string v) {
        l->SetText(std::move(v));
        l->font = f;
    };
    put(menu, t.menu);
    put(names, t.names);
    put(sub, t.sub);
    put(create, t.create);
    put(setumei, std::string(t.welcome) + "\n" + t.mail + E().config->contactMail);
}

// ---------------------------------------------------------------- credits

const gp::Surface<Sub_Oping_CreaPic> Sub_Oping_CreaPic::kSurface{
    gp::required("mess", &Sub_Oping_CreaPic::mess),
    gp::required("creator", &Sub_Oping_CreaPic::creator),
    gp::required("retruns", &Sub_Oping_CreaPic::retruns),
    gp::method("TextChange", &Sub_Oping_CreaPic::TextChange),
};

std::string Sub_Oping_CreaPic::creatorText(int sub) {
    std::string studio = "<size=30> Vetchwood </size>\n";
    std::string p = kPlanner, i = kIllustrator;
    switch (sub) {
        case 0: return studio + "企画制作 " + p + "\nスチル作成 " + i;
        case 1: return studio + "Product by " + p + "\n& Picture creation\nby " + i;
        case 2: return studio + "企劃 " + p + "\n插畫 " + i + " ";
        case 3: return studio + "企划 " + p + "\n插画 " + i + " ";
        case 4: return studio + "제작 " + p + "\n그림 " + i;
        default: return {};
    }
}

void Sub_Oping_CreaPic::TextChange() {
    struct Texts { const char *mess, *retruns; };
    static const Texts kTexts[5] = {
        {"ゲームプレイ\nありがとうございました！\nフルコンプおめでとう！", "タップで\n戻る"},
        {"Thank you for\nplaying the game!\nCongratulations on the\nfull comp!", "Tap to\ngo back"},
        {"謝謝玩這款遊戲！\n恭喜完全通關！", "點擊\n返回"},
        {"谢谢玩这款游戏！\n恭喜完全通关！", "点击\n返回"},
        {"게임을 놀아주셔서 감사합니다.\n당신은 모든 종류의 엔딩을 모았습니다.\n축하합니다.", "돌아\n가기"},
    };
    int s = GameManager::Instance()->sub;
    if (s < 0 || s > 4) return;
    const gp::FontRef& f = Game_mode_2::Instance()->font(s);
    mess->SetText(kTexts[s].mess);
    creator->SetText(creatorText(s));
    retruns->SetText(kTexts[s].retruns);
    mess->font = creator->font = retruns->font = f;
}

// ---------------------------------------------------------------- big cat

const gp::Surface<BigCat_OP> BigCat_OP::kSurface{
    gp::required("obake", &BigCat_OP::obake),
};

void BigCat_OP::Awake() {
    face = E().random.range(0, 5);
    if (auto* img = gameObject->get<gp::Image>(); img && face < (int)obake.size() && obake[face])
        img->sprite = obake[face];
}

// ---------------------------------------------------------------- fade cover

const gp::Surface<FadeCover> FadeCover::kSurface{
    gp::field("fadeIn", &FadeCover::fadeIn),
    gp::field("hold", &FadeCover::hold),
    gp::field("fadeOut", &FadeCover::fadeOut),
};

void FadeCover::OnEnable() {
    if (seq_) seq_->kill();
    gameObject->alpha = 0;
    seq_ = E().tweens->sequence();
    seq_->append(E().tweens->fade(gameObject, 1, fadeIn)).appendInterval(hold).append(
        E().tweens->fade(gameObject, 0, fadeOut));
}

void FadeCover::OnDisable() {
    if (seq_) seq_->kill();
    seq_.reset();
}

}  // namespace grimpaw
