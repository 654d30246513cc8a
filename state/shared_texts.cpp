#include "state/shared_texts.h"

#include "platform/scene.h"
#include "state/game_manager.h"
#include "state/modes.h"

namespace grimpaw {

namespace {

// Title-screen captions.
constexpr LanguageRow kGameStart{"ゲームスタート", "Game Start!", "遊戲開始 ", "游戏开始", "게임 시작"};
constexpr LanguageRow kCollect{"コレクション", "Ending collection", "相冊", "相册", "앨범"};
constexpr LanguageRow kRanking{"ランキング", "Ranking", "排行榜", "排行榜", "랭킹"};
constexpr LanguageRow kTokuten1{"ここをタップで", "Tap here", "點擊這裡", "点击这里", "여기를 탭으로"};
constexpr LanguageRow kTokuten2{"コンプ特典", "Show bonus!", "顯示通關特典", "显示通关特典", "이미지보기"};
constexpr LanguageRow kOpMenu{"設定", "Menu", "設置", "设置", "메뉴"};
// "Grimpaw" on two lines in Japanese, English and Korean; on one line in both Chinese.
constexpr LanguageRow kGameTitle{"Grim\npaw", "Grim\npaw", "Grimpaw", "Grimpaw", "Grim\npaw"};

constexpr std::array<LanguageRow, kModeCount> kModes{{
    {"モード1:普通", "mode1:Easy", "模式1:簡單", "模式1:简单", "모드1:이지"},
    {"モード2:憤怒", "mode2:Normal", "模式2:普通", "模式2:普通", "모드2:노말"},
    {"モード3:殺意", "mode3:Difficult", "模式3:困難", "模式3:困难", "모드3:하드"},
    {"モード4:怨毒", "mode4:Curse", "模式4:詛咒", "模式4:诅咒", "모드4:저주"},
}};

constexpr LanguageRow kLanguageNames{"日本語", "English", "繁體中文", "简体中文", "한국어"};

// Endings gallery: heading, the locked and the collected captions of ranks S, A, B, C.
constexpr LanguageRow kGalleryHeading{"エンディングコレクション", "Ending collection", "相冊", "相册", "컬렉션"};
constexpr std::array<LanguageRow, 4> kLocked{{
    {"ランクＳ：？？？", "Rank S：？？？", "S評價：？？？", "S评价：？？？", "순위S：？？？"},
    {"ランクＡ：？？？", "Rank A：？？？", "A評價：？？？", "A评价：？？？", "순위A：？？？"},
    {"ランクＢ：？？？", "Rank B：？？？", "B評價：？？？", "B评价：？？？", "순위B：？？？"},
    {"ランクＣ：？？？", "Rank C：？？？", "C評價：？？？", "C评价：？？？", "순위C：？？？"},
}};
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
constexpr std::array<LanguageRow, 5> kCategories{{
    {"普通", "Easy", "簡單", "简单", "이지"},
    {"憤怒", "Normal", "普通", "普通", "노말"},
    {"殺意", "Difficult", "困難", "困难", "하드"},
    {"怨毒", "Curse", "詛咒", "诅咒", "저주"},
    {"マイスコア", "Self record", "自我記錄", "自我记录", "자신의 기록"},
}};

GameManager& manager() { return *GameManager::Instance(); }

// Every screen of the main scene reaches the shared texts through Instance() without looking, so
// loading that scene fails unless it carries them.
[[maybe_unused]] const bool kRequiredInMainScene = [] {
    gp::requireInScene("Game", Game_mode_2::kTypeName);
    return true;
}();

}  // namespace

const gp::Surface<Game_mode_2> Game_mode_2::kSurface{
    singletonFields(),
    gp::required("SubText", &Game_mode_2::SubText),
    gp::required("ModeText", &Game_mode_2::ModeText),
    gp::required("gamestart", &Game_mode_2::gamestart),
    gp::required("collect", &Game_mode_2::collect),
    gp::required("ranking", &Game_mode_2::ranking),
    gp::required("tokuten_1", &Game_mode_2::tokuten_1),
    gp::required("tokuten_2", &Game_mode_2::tokuten_2),
    gp::required("op_title", &Game_mode_2::op_title),
    gp::required("op_menu", &Game_mode_2::op_menu),
    gp::required("Title", &Game_mode_2::Title),
    gp::required("Rank_title", &Game_mode_2::Rank_title),
    gp::required("Rank_btn_1", &Game_mode_2::Rank_btn_1),
    gp::required("Rank_btn_2", &Game_mode_2::Rank_btn_2),
    gp::required("Rank_btn_3", &Game_mode_2::Rank_btn_3),
    gp::required("Rank_btn_4", &Game_mode_2::Rank_btn_4),
    gp::required("RankingBtn1", &Game_mode_2::RankingBtn1),
    gp::required("RankingBtn2", &Game_mode_2::RankingBtn2),
    gp::required("RankingBtn3", &Game_mode_2::RankingBtn3),
    gp::required("RankingBtn4", &Game_mode_2::RankingBtn4),
    gp::required("RankingBtn5", &Game_mode_2::RankingBtn5),
    gp::required("RankingBtn6", &Game_mode_2::RankingBtn6),
    gp::required("Still_com", &Game_mode_2::Still_com),
    gp::field("Com", &Game_mode_2::Com),
    gp::required("RankingTittle", &Game_mode_2::RankingTittle),
    gp::field("text", &Game_mode_2::text),
    gp::required("jp_font", &Game_mode_2::jp_font),
    gp::required("ch_font", &Game_mode_2::ch_font),
    gp::required("ko_font", &Game_mode_2::ko_font),
    gp::required("ch_font2", &Game_mode_2::ch_font2),
    gp::method("Sub_henkan", &Game_mode_2::Sub_henkan),
    gp::method("Text", &Game_mode_2::Text),
    gp::method("GrimpawTitleText", &Game_mode_2::GrimpawTitleText),
    gp::method("Mode_henkan", &Game_mode_2::Mode_henkan),
    gp::method("Scine2", &Game_mode_2::Scine2),
    gp::method("Scine2_comment", &Game_mode_2::Scine2_comment),
    gp::method("RankingTitlle_top", &Game_mode_2::RankingTitlle_top),
};

const gp::FontRef& Game_mode_2::font(int sub) const {
    switch (sub) {
        case 2: return ch_font;
        case 3: return ch_font2;
        case 4: return ko_font;
        default: return jp_font;
    }
}

std::string Game_mode_2::modeLabel(int sub, int mode) {
    if (!validLanguage(sub) || !validMode(mode)) return {};
    return kModes[mode][sub];
}

std::string Game_mode_2::categoryCaption(int sub, int num) {
    if (!validLanguage(sub) || num < 1 || num > 5) return {};
    return kCategories[(size_t)num - 1][(size_t)sub];
}

std::string Game_mode_2::languageName(int sub) { return validLanguage(sub) ? kLanguageNames[sub] : std::string(); }

void Game_mode_2::Sub_henkan(int sub) {
    Text();
    if (!validLanguage(sub)) return;
    putText(SubText, kLanguageNames[sub], font(sub));
}

void Game_mode_2::Text() {
    int sub = manager().sub;
    if (!validLanguage(sub)) return;
    const gp::FontRef& f = font(sub);
    putText(gamestart, kGameStart[sub], f);
    putText(collect, kCollect[sub], f);
    putText(ranking, kRanking[sub], f);
    putText(tokuten_1, kTokuten1[sub], f);
    putText(tokuten_2, kTokuten2[sub], f);
    putText(op_title, kGameTitle[sub], f);
    putText(op_menu, kOpMenu[sub], f);
    Mode_henkan(manager().mode);
}

void Game_mode_2::GrimpawTitleText() {
    int sub = manager().sub;
    if (!validLanguage(sub)) return;
    for (size_t i = 0; i < 6 && i < Title.size(); ++i) putText(Title[i], kGameTitle[sub], font(sub));
}

void Game_mode_2::Mode_henkan(int /*mode*/) {
    // The callers pass the manager's mode; the manager's value is the one in force.
    int sub = manager().sub, mode = manager().mode;
    if (!validLanguage(sub)) return;
    if (!ModeText) return;
    if (validMode(mode)) ModeText->SetText(kModes[mode][sub]);
    ModeText->font = font(sub);
}

void Game_mode_2::Get_ModeTextSTR(gp::Label* OBJ) {
    if (!OBJ) return;
    gp::E().log.info("Get_ModeTextSTR: " + OBJ->gameObject->path());
    int sub = manager().sub, mode = manager().mode;
    if (!validLanguage(sub)) return;
    if (validMode(mode)) OBJ->SetText(kModes[mode][sub]);
    OBJ->font = font(sub);
}

void Game_mode_2::Scine2() {
    GameManager& gm = manager();
    int sub = gm.sub;
    if (!validLanguage(sub)) return;
    const gp::FontRef& f = font(sub);
    putText(Rank_title, kGalleryHeading[sub], f);
    // Entries are listed S, A, B, C; the ending flags are indexed C, B, A, S.
    gp::Label* entries[4] = {Rank_btn_1, Rank_btn_2, Rank_btn_3, Rank_btn_4};
    for (int i = 0; i < 4; ++i) {
        bool collected = gm.still[3 - i] == 1;
        putText(entries[i], collected ? kCollected[i][sub] : kLocked[i][sub], f);
    }
}

void Game_mode_2::Scine2_comment(int num) {
    int sub = manager().sub;
    if (!validLanguage(sub)) return;
    if (num >= 0 && num <= 3) Com = kComments[num][sub];
    putText(Still_com, Com, font(sub));
}

void Game_mode_2::RankingTitlle_top() {
    int sub = manager().sub;
    if (!validLanguage(sub)) return;
    putText(RankingTittle, kRankingHeading[sub], font(sub));
}

void Game_mode_2::RankingTitlle(int num, int obj_num) {
    gp::Label* target = RankingTittle;
    gp::Label* buttons[6] = {RankingBtn1, RankingBtn2, RankingBtn3, RankingBtn4, RankingBtn5, RankingBtn6};
    if (obj_num >= 2 && obj_num <= 7) target = buttons[obj_num - 2];
    int sub = manager().sub;
    if (!validLanguage(sub)) return;
    if (num >= 1 && num <= 5) text = kCategories[num - 1][sub];
    putText(target, text, font(sub));
}

}  // namespace grimpaw
