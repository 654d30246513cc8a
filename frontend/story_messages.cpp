// The eighteen story and tutorial messages in the five languages (font tags are added by
// StoryPanel::loadMessages). Messages 1-5 are the narrative (5 is the heading of the explanation),
// 6-18 the tutorial. Message 3 highlights the wish to curse in a pale colour, except in Korean.
#include "frontend/story.h"

namespace grimpaw {

namespace {

using Table = std::array<const char*, 18>;

const Table kJapanese = {
    // 1 the ancient animal curse
    "蠱毒――それは古より伝わる呪術。\n一つの器に生き物を閉じ込めて\n互いに喰らい合わせ、\n最後に生き残った一匹を\n霊として呪いに使うという。",
    // 2 someone who does hateful things
    "あなたは、嫌なことをしてくる人に\n苦しめられたことはありませんか？",
    // 3 everyone has wished to curse someone
    "誰でも一度は\n<color=#feffcc>「あいつを呪ってやりたい」</color>と\n思ったことがあるはず。",
    // 4 the girl who gathered cat spirits
    "これは、猫の霊を集めて\n最強の呪いを作ろうとした\n一人の少女のお話です。",
    // 5 heading
    "【Grimpawの説明】",
    // 6 tap a cat ghost
    "猫の死霊（略して『Grimpaw』）を\nタップしてみて下さい。",
    // 7 praise
    "ナイス蠱毒！",
    // 8 absorbed ones vanish, their level is added
    "吸収されたGrimpawは消えて、そのレベルが\nタップしたGrimpawに足されます。",
    // 9 the level is the number on the belly
    "レベルとはGrimpawのお腹の数字の事です。\n今『2』になっていますね。",
    // 10 top level 10
    "レベルが最大の10になると、\nフルレベルボーナスで\nたくさんのスコアがもらえます。",
    // 11 the bonus bar
    "これはフルレベルボーナスのバーです。\n満タンになると良いことが起こります。",
    // 12 the rank decides the ending
    "スコアによってランクS・A・B・Cが決まり、\nランクでエンディングが変わります。",
    // 13 absorbing adds play time
    "吸収するとプレイ時間も増えます。",
    // 14 a lone Grimpaw fails
    "近くに同じ柄のGrimpawがいないGrimpawを\nタップすると失敗です。",
    // 15 a failure costs time
    "吸収に失敗すると、\nプレイ時間が減ってしまいます。",
    // 16 the line
    "プレイ時間の終了以外に、Grimpawがこの線に触れてもゲーム終了になるのでご注意。",
    // 17 the main part begins
    "説明は以上です。\nいよいよ本編の始まりです！",
    // 18 closing line
    "呪う者の行く末を、\nその目で確かめて下さい……。",
};

const Table kEnglish = {
    "Kodoku, the ancient animal curse.\nAnimals shut in one vessel devour each other, and the last one alive becomes a spirit used for cursing.",
    "Have you ever suffered because of someone who does hateful things to you?",
    "Everyone has wished <color=#feffcc>to curse someone</color> at least once.",
    "This is the story of a girl who gathered the spirits of cats to make the strongest curse of all.",
    "[Grimpaw]",
    "Try tapping the cat's ghost (abbreviated [Grimpaw]) ",
    "Good curse!",
    "The absorbed [Grimpaw] vanishes, and its level is added to the one you tapped.",
    "The level is the number on the [Grimpaw].\nIt's [2] now.",
    "Reach the top level, 10, for the full-level bonus and a lot of score.",
    "This is the full-level bonus bar.\nSomething good happens when it is full.",
    "Your score earns a rank, S, A, B or C,\nand the rank decides the ending.",
    "Absorbing also adds to your play time.",
    "Tapping a [Grimpaw] with no neighbour of the same pattern is a failure.",
    "A failed absorption takes away play time.",
    "Also, it is game over if [Grimpaw] touches this line. ",
    "That is all for the explanation.\nNow the real game begins!",
    "See for yourself what becomes of those who curse...",
};

const Table kChineseTraditional = {
    "蠱毒——自古流傳的咒術。\n將動物關進同一個容器裡互相吞食，\n最後存活的那一隻會化為靈，\n被用來詛咒他人。",
    "你是否曾經被那些做盡討厭事的人\n折磨過呢？",
    "每個人都至少有過一次\n<color=#ffffcc>「真想詛咒那傢伙」</color>的念頭吧。",
    "這是一個收集貓之靈，\n想做出最強詛咒的少女的故事。",
    "【Grimpaw的說明】",
    "試著點擊貓的死靈\n（簡稱『Grimpaw』）吧。",
    "漂亮的蠱毒！",
    "被吸收的Grimpaw會消失，\n牠的等級會加到你點擊的Grimpaw上。",
    "等級就是Grimpaw肚子上的數字。\n現在變成『2』了呢。",
    "等級達到最高的10，\n就能獲得滿級獎勵和大量分數。",
    "這是滿級獎勵條。\n集滿時會發生好事喔。",
    "分數會決定S、A、B、C評價，\n評價會決定結局。",
    "吸收還能增加遊戲時間。",
    "點擊旁邊沒有相同花紋的Grimpaw，\n就會失敗。",
    "吸收失敗會減少遊戲時間。",
    "除了遊戲時間結束之外，Grimpaw\n碰到這條線也會遊戲結束，請注意。",
    "說明到此結束。\n正篇終於要開始了！",
    "請親眼見證\n詛咒他人者的下場吧……。",
};

const Table kChineseSimplified = {
    "蛊毒——自古流传的咒术。\n将动物关进同一个容器里互相吞食，\n最后存活的那一只会化为灵，\n被用来诅咒他人。",
    "你是否曾经被那些做尽讨厌事的人\n折磨过呢？",
    "每个人都至少有过一次\n<color=#ffffcc>“真想诅咒那家伙”</color>的念头吧。",
    "这是一个收集猫之灵，\n想做出最强诅咒的少女的故事。",
    "【Grimpaw的说明】",
    "试着点击猫的死灵\n（简称“Grimpaw”）吧。",
    "漂亮的蛊毒！",
    "被吸收的Grimpaw会消失，\n它的等级会加到你点击的Grimpaw上。",
    "等级就是Grimpaw肚子上的数字。\n现在变成“2”了呢。",
    "等级达到最高的10，\n就能获得满级奖励和大量分数。",
    "这是满级奖励条。\n集满时会发生好事哦。",
    "分数会决定S、A、B、C评价，\n评价会决定结局。",
    "吸收还能增加游戏时间。",
    "点击旁边没有相同花纹的Grimpaw，\n就会失败。",
    "吸收失败会减少游戏时间。",
    "除了游戏时间结束之外，Grimpaw\n碰到这条线也会游戏结束，请注意。",
    "说明到此结束。\n正篇终于要开始了！",
    "请亲眼见证\n诅咒他人者的下场吧……。",
};

// Korean breaks only at the line ends given here: every line fits its label.
const Table kKorean = {
    "고독――예로부터 전해지는 동물의 저주.\n한 그릇에 가둔 동물들이 서로 잡아먹고,\n마지막까지 살아남은 한 마리는\n저주에 쓰이는 영이 된다.",
    "당신은 못된 짓을 하는 사람 때문에\n괴로웠던 적이 있나요?",
    "누구나 한 번쯤은\n‘저 녀석을 저주하고 싶다’고\n생각한 적이 있을 거예요.",
    "이것은 고양이의 영혼을 모아\n가장 강한 저주를 만들려 한\n소녀의 이야기입니다.",
    "【Grimpaw 설명】",
    "고양이의 악령(줄여서 ‘Grimpaw’)을\n탭해 보세요.",
    "나이스 저주!",
    "흡수된 Grimpaw는 사라지고,\n그 레벨이 탭한 Grimpaw에 더해집니다.",
    "레벨은 Grimpaw의 배에 있는 숫자입니다.\n지금은 ‘2’가 되었네요.",
    "최고 레벨인 10이 되면\n풀 레벨 보너스로 많은 점수를 얻습니다.",
    "이것은 풀 레벨 보너스 바입니다.\n가득 차면 좋은 일이 일어납니다.",
    "점수에 따라 S, A, B, C 순위가 정해지고,\n순위에 따라 엔딩이 달라집니다.",
    "흡수하면 플레이 시간도 늘어납니다.",
    "주변에 같은 무늬의 Grimpaw가 없는\nGrimpaw를 탭하면 실패합니다.",
    "흡수에 실패하면 플레이 시간이 줄어듭니다.",
    "플레이 시간이 끝나는 것 말고도,\nGrimpaw가 이 선에 닿으면\n게임이 끝나니 주의하세요.",
    "설명은 여기까지입니다.\n이제 본편이 시작됩니다!",
    "저주하는 자의 최후를\n직접 확인해 보세요……",
};

}  // namespace

const std::array<const char*, 18>* StoryPanel::messageTable(int language) {
    switch (language) {
        case 0: return &kJapanese;
        case 1: return &kEnglish;
        case 2: return &kChineseTraditional;
        case 3: return &kChineseSimplified;
        case 4: return &kKorean;
        default: return nullptr;
    }
}

}  // namespace grimpaw
