/*
 * Writes the shared labels from constant tables indexed by language and, where needed, by mode,
 * ranking category or ending. The write methods read the current language from the GameManager at
 * the moment of the call and leave the labels unchanged when it is out of range. Nothing here
 * watches for changes, so after the manager's language, mode or endings change, the method for the
 * affected labels has to be called again. Text and font are set together because the languages do
 * not share one font. The static lookups read the same tables without needing an object.
 */
#include "state/shared_texts.h"

#include "platform/core/scene.h"
#include "state/game_manager.h"
#include "state/modes.h"

namespace grimpaw {

namespace {

// Title-screen captions.
constexpr LanguageRow kGameStart{"ゲームスタート", "Game Start!", "遊戲開始 ", "游戏开始", "게임 시작"};
constexpr LanguageRow kCollect{"コレクション", "Ending collection", "相冊", "相册", "앨범"};
constexpr LanguageRow kRanking{"ランキング", "Ranking", "排行榜", "排行榜", "랭킹"};
constexpr LanguageRow kBonusHint{"ここをタップで", "Tap here", "點擊這裡", "点击这里", "여기를 탭으로"};
constexpr LanguageRow kBonusButton{"コンプ特典", "Show bonus!", "顯示通關特典", "显示通关特典", "이미지보기"};
constexpr LanguageRow kMenu{"設定", "Menu", "設置", "设置", "메뉴"};
// "Grimpaw" on two lines in Japanese, English and Korean; on one line in both Chinese.
constexpr LanguageRow kGameTitle{"Grim\npaw", "Grim\npaw", "Grimpaw", "Grimpaw", "Grim\npaw"};

// Indexed by mode first, then language. The array size follows kModeCount, so raising that count
// without adding a row would leave null pointers here, which must not reach a std::string.
constexpr std::array<LanguageRow, kModeCount> kModes{{
    {"モード1:普通", "mode1:Easy", "模式1:簡單", "模式1:简单", "모드1:이지"},
    {"モード2:憤怒", "mode2:Normal", "模式2:普通", "模式2:普通", "모드2:노말"},
    {"モード3:殺意", "mode3:Difficult", "模式3:困難", "模式3:困难", "모드3:하드"},
    {"モード4:怨毒", "mode4:Curse", "模式4:詛咒", "模式4:诅咒", "모드4:저주"},
}};

// Each name is written in its own language, so the index is the language being named, not the one
// the screen is in.
constexpr LanguageRow kLanguageNames{"日本語", "English", "繁體中文", "简体中文", "한국어"};

// Endings gallery: heading, the locked and the collected captions of ranks S, A, B, C.
constexpr LanguageRow kGalleryHeading{"エンディングコレクション", "Ending collection", "相冊", "相册", "컬렉션"};
// Rows run S, A, B, C, the reverse of the ending flags; row i belongs to flag 3 - i.
constexpr std::array<LanguageRow, 4> kLocked{{
    {"ランクＳ：？？？", "Rank S：？？？", "S評價：？？？", "S评价：？？？", "순위S：？？？"},
    {"ランクＡ：？？？", "Rank A：？？？", "A評價：？？？", "A评价：？？？", "순위A：？？？"},
    {"ランクＢ：？？？", "Rank B：？？？", "B評價：？？？", "B评价：？？？", "순위B：？？？"},
    {"ランクＣ：？？？", "Rank C：？？？", "C評價：？？？", "C评价：？？？", "순위C：？？？"},
}};
// Must keep the same row order as the locked captions, since one index reads both tables.
constexpr std::array<LanguageRow, 4> kCollected{{
    {"ランクＳ：呪った相手を吸収", "Rank S：Absorb.", "S評價：惡人吸收", "S评价：恶人吸收", "순위S：악당을 흡수"},
    {"ランクＡ：ドブ落ち", "Rank A：He fell into mud.", "A評價：詛咒成功", "A评价：诅咒成功",
     "순위A：\n나쁜 사람이 진흙에 빠졌다"},
    {"ランクＢ：呪い返し", "Rank B：Curse return.", "B評價：栽跟頭", "B评价：栽跟头", "순위B：저주가 돌아온다"},
    {"ランクＣ：Grimpaw失敗", "Rank C：Curse failure.", "C評價：詛咒失敗", "C评价：诅咒失败", "순위C：저주 실패"},
}};

// Comments under the ending pictures, by ending number (0 C, 1 B, 2 A, 3 S).
constexpr std::array<LanguageRow, 4> kComments{{
    {"自分で集めたGrimpawにしっぺ返しを食らった！\n生半可な呪いは災いの元！",
     "I have been rewarded by the [Grimpaw] I gathered myself!\nThe curious curse is a source of misery!",
     "被自己收集的Grimpaw襲擊了！\n半吊子的詛咒是災禍的根源！",
     "被自己收集的Grimpaw袭击了！\n半吊子的诅咒是灾祸的根源！",
     "자신이 모은 [Grimpaw]에 시달린다! 저주 재앙의 전."},
    {"呪いが跳ね返され、自分が不幸な目にあった！\nドブに落ちるなんて……。",
     "Due to the failure of the curse,\nI fell into the dirty mud.",
     "詛咒反彈了，自己遭遇了不幸！\n栽進水溝裡了……。",
     "诅咒反弹了，自己遭遇了不幸！\n栽进水沟里了……。",
     "저주에 실패한 나는 더러운 진흙에 빠졌다!"},
    {"大嫌いなイジワルじじいを呪ったら大成功！\nじじいよ、ドブの中で絶望しろ！",
     "I was very successful in cursing the bad guys!\nThe bad guy fell into the dirty mud.",
     "成功詛咒了討人厭的壞老頭！\n在水溝裡絕望吧！",
     "成功诅咒了讨人厌的坏老头！ \n在水沟里绝望吧!",
     "심술 궂은 할아범을 저주하여 큰 성공! 시궁창 속에서 절망!"},
    {"大嫌いなイジワルじじいをGrimpawに吸収させ、\nこの世から抹消した！",
     "I was made to absorb the bad guy in [Grimpaw].\nHe have disappeared from this world.",
     "讓Grimpaw吸收討人厭的壞老頭，\n將其存在從世上抹去了！",
     "让Grimpaw吸收讨人厌的坏老头，\n将其存在从世上抹去了！",
     "심술 궂은 할아범을 고양이의 악령에 흡수시켜 세계에서 말소했다!"},
}};

// Ranking view: heading and the captions of categories 1..5 (modes 0..3, then own records).
constexpr LanguageRow kRankingHeading{"スコアランキング", "Score ranking", "排行榜", "排行榜", "랭킹"};
// Categories count from 1 and rows from 0, so category 4 reads row 3, the fourth mode, and
// category 5 the own records.
constexpr std::array<LanguageRow, 5> kCategories{{
    {"普通", "Easy", "簡單", "简单", "이지"},
    {"憤怒", "Normal", "普通", "普通", "노말"},
    {"殺意", "Difficult", "困難", "困难", "하드"},
    {"怨毒", "Curse", "詛咒", "诅咒", "저주"},
    {"マイスコア", "Self record", "自我記錄", "自我记录", "자신의 기록"},
}};

// Dereferences the instance without a test, so the methods that use it may run only while a
// GameManager is loaded.
GameManager& manager() { return *GameManager::instance(); }

// Every screen of the main scene reaches the shared texts through Instance() without looking, so
// loading that scene fails unless it carries them.
[[maybe_unused]] const bool kRequiredInMainScene = [] {
    // Registered during static initialisation, under the type name the component carries in scene
    // data, not its C++ class name.
    gp::requireInScene("Game", SharedTexts::kTypeName);
    return true;
}();

}  // namespace

// Binds the names on the left to the members. They are lookup keys, so they stay as they are even
// where a member is called something else. The two plain text fields also serve as working values
// that the write methods overwrite.
const gp::Surface<SharedTexts> SharedTexts::kSurface{
    singletonFields(),
    gp::required("SubText", &SharedTexts::languageLabel),
    gp::required("ModeText", &SharedTexts::modeText),
    gp::required("gamestart", &SharedTexts::gameStartLabel),
    gp::required("collect", &SharedTexts::galleryLabel),
    gp::required("ranking", &SharedTexts::rankingLabel),
    gp::required("tokuten_1", &SharedTexts::bonusHintLabel),
    gp::required("tokuten_2", &SharedTexts::bonusLabel),
    gp::required("op_title", &SharedTexts::titleLabel),
    gp::required("op_menu", &SharedTexts::menuLabel),
    gp::required("Title", &SharedTexts::gameTitleLabels),
    gp::required("Rank_title", &SharedTexts::galleryHeading),
    gp::required("Rank_btn_1", &SharedTexts::endingEntryS),
    gp::required("Rank_btn_2", &SharedTexts::endingEntryA),
    gp::required("Rank_btn_3", &SharedTexts::endingEntryB),
    gp::required("Rank_btn_4", &SharedTexts::endingEntryC),
    gp::required("RankingBtn1", &SharedTexts::rankingButton1),
    gp::required("RankingBtn2", &SharedTexts::rankingButton2),
    gp::required("RankingBtn3", &SharedTexts::rankingButton3),
    gp::required("RankingBtn4", &SharedTexts::rankingButton4),
    gp::required("RankingBtn5", &SharedTexts::rankingButton5),
    gp::required("RankingBtn6", &SharedTexts::rankingButton6),
    gp::required("Still_com", &SharedTexts::endingCommentLabel),
    gp::field("Com", &SharedTexts::endingComment),
    gp::required("RankingTittle", &SharedTexts::rankingHeading),
    gp::field("text", &SharedTexts::text),
    gp::required("jp_font", &SharedTexts::japaneseFont),
    gp::required("ch_font", &SharedTexts::traditionalChineseFont),
    gp::required("ko_font", &SharedTexts::koreanFont),
    gp::required("ch_font2", &SharedTexts::simplifiedChineseFont),
};

// Returns a reference into this object, so it must not be kept beyond the component's life, for
// instance across a scene reload.
const gp::FontRef& SharedTexts::font(int sub) const {
    switch (sub) {
        case 2: return traditionalChineseFont;
        case 3: return simplifiedChineseFont;
        case 4: return koreanFont;
        // Takes Japanese, English and any index out of range, so callers get a font without
        // checking first.
        default: return japaneseFont;
    }
}

// For example, language 1 with mode 2 gives "mode3:Difficult".
std::string SharedTexts::modeLabel(int sub, int mode) {
    if (!validLanguage(sub) || !validMode(mode)) return {};
    return kModes[mode][sub];
}

std::string SharedTexts::categoryCaption(int sub, int num) {
    if (!validLanguage(sub) || num < 1 || num > 5) return {};
    return kCategories[(size_t)num - 1][(size_t)sub];
}

std::string SharedTexts::languageName(int sub) { return validLanguage(sub) ? kLanguageNames[sub] : std::string(); }

// The argument decides only the language button's caption and font; the title texts follow the
// manager's language. The manager must therefore already hold the new language, or the button
// would name one language while the title shows another.
void SharedTexts::applyLanguage(int sub) {
    writeTitleTexts();
    if (!validLanguage(sub)) return;
    putText(languageLabel, kLanguageNames[sub], font(sub));
}

// Ends with the mode label, so a language change on the title needs no separate call for it.
void SharedTexts::writeTitleTexts() {
    int sub = manager().language;
    if (!validLanguage(sub)) return;
    const gp::FontRef& f = font(sub);
    putText(gameStartLabel, kGameStart[sub], f);
    putText(galleryLabel, kCollect[sub], f);
    putText(rankingLabel, kRanking[sub], f);
    putText(bonusHintLabel, kBonusHint[sub], f);
    putText(bonusLabel, kBonusButton[sub], f);
    putText(titleLabel, kGameTitle[sub], f);
    putText(menuLabel, kMenu[sub], f);
    writeModeText(manager().mode);
}

void SharedTexts::writeGameTitles() {
    int sub = manager().language;
    if (!validLanguage(sub)) return;
    // Stops after six labels or at the end of the list, whichever comes first, as scene data may
    // set a different length. Null entries are skipped by putText.
    for (size_t i = 0; i < 6 && i < gameTitleLabels.size(); ++i) putText(gameTitleLabels[i], kGameTitle[sub], font(sub));
}

void SharedTexts::writeModeText(int /*mode*/) {
    // The callers pass the manager's mode; the manager's value is the one in force.
    int sub = manager().language, mode = manager().mode;
    if (!validLanguage(sub)) return;
    // An unknown mode keeps the old text, while the font below is still switched to the current
    // language.
    if (validMode(mode)) modeText->SetText(kModes[mode][sub]);
    modeText->font = font(sub);
}

// Does for a caller's label what writeModeText does for the title's own. The null test comes first
// because the log line already reads the label's object.
void SharedTexts::writeModeTextTo(gp::Label* label) {
    if (!label) return;
    gp::E().log.info("Get_ModeTextSTR: " + label->gameObject->path());
    int sub = manager().language, mode = manager().mode;
    if (!validLanguage(sub)) return;
    if (validMode(mode)) label->SetText(kModes[mode][sub]);
    label->font = font(sub);
}

void SharedTexts::writeGalleryTexts() {
    GameManager& gm = manager();
    int sub = gm.language;
    if (!validLanguage(sub)) return;
    const gp::FontRef& f = font(sub);
    putText(galleryHeading, kGalleryHeading[sub], f);
    // Entries are listed S, A, B, C; the ending flags are indexed C, B, A, S.
    gp::Label* entries[4] = {endingEntryS, endingEntryA, endingEntryB, endingEntryC};
    for (int i = 0; i < 4; ++i) {
        // Entry 0 (S) reads flag 3 and entry 3 (C) reads flag 0. Only the value 1 counts as
        // collected; anything else shows the locked caption.
        bool collected = gm.endings[3 - i] == 1;
        putText(entries[i], collected ? kCollected[i][sub] : kLocked[i][sub], f);
    }
}

void SharedTexts::writeEndingComment(int num) {
    int sub = manager().language;
    if (!validLanguage(sub)) return;
    // A number outside 0..3 keeps the comment already stored, from an earlier call or from scene
    // data, and that one is written again in the current font.
    if (num >= 0 && num <= 3) endingComment = kComments[num][sub];
    putText(endingCommentLabel, endingComment, font(sub));
}

void SharedTexts::writeRankingHeading() {
    int sub = manager().language;
    if (!validLanguage(sub)) return;
    putText(rankingHeading, kRankingHeading[sub], font(sub));
}

// Writes one category's caption either to the heading or to one of the six ranking buttons, so the
// same text can serve both places.
void SharedTexts::writeRankingCaption(int num, int labelSlot) {
    gp::Label* target = rankingHeading;
    gp::Label* buttons[6] = {rankingButton1, rankingButton2, rankingButton3, rankingButton4, rankingButton5, rankingButton6};
    // Slots 2..7 stand for buttons 1..6, and any other slot means the heading. With num 5 and slot
    // 6 in English, buttons[4], the fifth button, gets "Self record".
    if (labelSlot >= 2 && labelSlot <= 7) target = buttons[labelSlot - 2];
    int sub = manager().language;
    if (!validLanguage(sub)) return;
    // The caption is kept in the member, so a category outside 1..5 repeats the last one stored
    // rather than clearing the label.
    if (num >= 1 && num <= 5) text = kCategories[num - 1][sub];
    putText(target, text, font(sub));
}

}  // namespace grimpaw
