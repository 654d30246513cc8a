/*
 * Writes the captions of the title menu and of the completion panel in the player's language. Both
 * writeTexts methods take language and font from panelLanguage, use the language as the row of a
 * local table and pass the strings to putText. They look the language up afresh on every call, so
 * a label changes only when writeTexts runs again.
 */
#include "frontend/title_texts.h"

#include "frontend/controls_page.h"

#include "frontend/panel_common.h"
#include "state/game_config.h"
#include "platform/core/engine.h"

namespace grimpaw {

using gp::E;

// ---------------------------------------------------------------- menu texts

const gp::Surface<MenuTexts> MenuTexts::kSurface{
    gp::required("menu", &MenuTexts::heading),
    gp::required("names", &MenuTexts::nameCaption),
    gp::required("sub", &MenuTexts::languageCaption),
    gp::required("create", &MenuTexts::websiteCaption),
    gp::required("setumei", &MenuTexts::contactLine),
    gp::optional("controls", &MenuTexts::controlsCaption),
};

void MenuTexts::writeTexts() {
    struct Texts { const char *menu, *names, *language, *create, *welcome, *mail; };
    // Rows follow the language number: 0 Japanese, 1 English, 2 Traditional Chinese, 3 Simplified
    // Chinese, 4 Korean. The other table and the cases of creditsText keep the same order. A
    // missing row still compiles, but leaves null pointers.
    static const Texts kTexts[kLanguageCount] = {
        {"メニュー", "名前（10文字以内）", "言語", "企画制作", "レビュー・実況・雑誌掲載等、大歓迎です！", "メール："},
        {"MENU", "Name（Up to 10 characters）", "Language", "Created by",
         "We welcome reviews, live reviews, magazines, etc.", "Mail："},
        {"設置", "名稱（最多10個字符）", "語言", "作者", "我們歡迎評測，實況，雜誌刊登等。", "Mail："},
        {"设置", "名称（最多10个字符）", "语言", "作者", "我们欢迎评测，实况，杂志刊登等。", "Mail："},
        {"메뉴", "이름 (최대 10자)", "언어", "기획 제작", "멘트, 실황, 잡지 게재 등 환영합니다!", "Mail："},
    };
    auto lang = panelLanguage();
    // Without a language the labels keep the text they have.
    if (!lang) return;
    const Texts& t = kTexts[lang->language];
    const gp::FontRef& f = lang->font;
    putText(heading, t.menu, f);
    putText(nameCaption, t.names, f);
    putText(languageCaption, t.language, f);
    putText(websiteCaption, t.create, f);
    // Two lines in one label: the welcome, then the mail caption with the configured contact
    // address directly behind it.
    putText(contactLine, std::string(t.welcome) + "\n" + t.mail + gameConfig().contactMail, f);
    // The only label bound as optional, hence the null test. Its caption is the first entry of the
    // Controls page's own texts.
    if (controlsCaption) putText(controlsCaption, ControlsPage::texts(lang->language)[0], f);
}

// ---------------------------------------------------------------- credits

const gp::Surface<CompletionTexts> CompletionTexts::kSurface{
    gp::required("mess", &CompletionTexts::thanks),
    gp::required("creator", &CompletionTexts::credits),
    gp::required("retruns", &CompletionTexts::backHint),
};

// An unknown language returns an empty string, without even the studio line.
std::string CompletionTexts::creditsText(int language) {
    std::string studio = "<size=30> Vetchwood </size>\n";
    std::string p = kPlanner, i = kIllustrator;
    switch (language) {
        case 0: return studio + "企画制作 " + p + "\nスチル作成 " + i;
        case 1: return studio + "Product by " + p + "\n& Picture creation\nby " + i;
        case 2: return studio + "企劃 " + p + "\n插畫 " + i + " ";
        case 3: return studio + "企划 " + p + "\n插画 " + i + " ";
        case 4: return studio + "제작 " + p + "\n그림 " + i;
        default: return {};
    }
}

void CompletionTexts::writeTexts() {
    struct Texts { const char *thanks, *backHint; };
    static const Texts kTexts[kLanguageCount] = {
        {"ゲームプレイ\nありがとうございました！\nフルコンプおめでとう！", "タップで\n戻る"},
        {"Thank you for\nplaying the game!\nCongratulations on the\nfull comp!", "Tap to\ngo back"},
        {"謝謝玩這款遊戲！\n恭喜完全通關！", "點擊\n返回"},
        {"谢谢玩这款游戏！\n恭喜完全通关！", "点击\n返回"},
        {"게임을 놀아주셔서 감사합니다.\n당신은 모든 종류의 엔딩을 모았습니다.\n축하합니다.", "돌아\n가기"},
    };
    auto lang = panelLanguage();
    if (!lang) return;
    const gp::FontRef& f = lang->font;
    putText(thanks, kTexts[lang->language].thanks, f);
    putText(credits, creditsText(lang->language), f);
    putText(backHint, kTexts[lang->language].backHint, f);
}

}  // namespace grimpaw
