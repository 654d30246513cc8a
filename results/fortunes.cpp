// The share card's fortunes, in the five languages. Japanese has twenty-two, each a fortune grade
// (or a pun on one), a colon and the telling; the other languages have six each.
#include <array>

#include "results/share_card.h"
#include "state/language.h"

namespace grimpaw {

// The heading ends in a line break because drawFortune appends the telling straight after it,
// which puts the telling on its own line of the label.
std::string ShareCard::fortuneHeading(int language) {
    static const LanguageRow headings{"【今日のご神託】\n", "【Fortune telling】\n", "【算命】\n",
                                                     "【算命】\n", "【운세】\n"};
    // Uses the same language check as fortunes(), so a number that gets no heading also gets an
    // empty list.
    return validLanguage(language) ? headings[(size_t)language] : "";
}

// Returns a reference to a list that lives until the program ends, so callers may hold it without
// copying. drawFortune tests it for empty before drawing an index from 0 up to its size.
const std::vector<std::string>& ShareCard::fortunes(int language) {
    // Rows go by language number, in the order of the headings above: 0 Japanese, 1 English, 2 and
    // 3 Chinese, 4 Korean. Rows may differ in length since the draw uses the chosen row's own
    // size; a line added to a row of six makes seven outcomes there and leaves the other languages
    // alone.
    static const std::array<std::vector<std::string>, kLanguageCount> lists{{
        {
            "大吉：一度思い定めたことはわき目もふらず一心になさい。グッドラック！",
            "中吉：目標を心の中でもう一度しっかりと確かめることが成功のカギとなるでしょう。",
            "チュウ吉：家がネズミに荒らされます。ゴミの出し忘れに気を付けましょう。猫を飼うと良いでしょう。",
            "小吉：小さな幸せを見逃さないで。帰り道に良いことがあるかもしれません。",
            "笑吉：笑う門には福来る。今日は一日、笑顔でいましょう。",
            "吉：何かあっても、徐々に良くなるでしょう。",
            "気にしな吉：人に変わり者と言われても気にしないこと。ラッキーアイテムはレコード。",
            "末吉：今は芽が出なくても、あとから良い運がやってきます。",
            "吸え吉：Grimpawにたくさん吸収させると、運気が上がるでしょう。",
            "凶：Ｏｈ，ＮＯ…。",
            "狂：今日は何をやっても裏目に出がち。早めに寝ましょう。",
            "犬吉：ワンダフルな１日になるでしょう。イエイ。",
            "秘密吉：誰にも言えない秘密が、あなたを守ってくれるでしょう。",
            "じっ凶：じっとしていると良くないことが起こります。外に出かけましょう。",
            "災ニャン吉：猫に引っかかれるかも。でも、そのあとに良いことがあるでしょう。",
            "秀吉：金運が絶好調。思わぬお金が入ってくる一日になるでしょう。",
            "東凶：東の方角には気を付けて。西へ向かうと吉。",
            "余凶：余計な一言に注意しましょう。口は災いのもと。",
            "き凶：帰り道に気を付けて。寄り道はほどほどに。",
            "卑凶：ずるをすると自分に返ってきます。正直が一番。",
            "猿吉：マナーの悪い人がサルに見えてしまうのは、仕方のないことかもしれません。",
            "吉：可もなく、不可もない！",
        },
        {
            "Let's study. A steady effort is the way to good luck.",
            "The key to success will be to make sure your goals are in your heart.",
            "Good luck. Things will gradually improve.",
            "If something bad happens to you, don't forget to smile.",
            "It’s a good idea to keep a cat. Everything goes well.",
            "There is always a good thing even if it is hard.\nPlease believe in the laws of the universe.",
        },
        {
            "來學習吧。一個穩定的努力是獲得好運的方式。",
            "成功的關鍵是確保您的目標在您心中。",
            "祝你好運。會逐步改善。",
            "如果發生了不好的事情，請不要忘記微笑。",
            "養一隻貓是個好主意。一切順利。",
            "即使它很難，總有一件好事。請相信宇宙的規律。",
        },
        {
            "来学习吧。一个稳定的努力是获得好运的方式。",
            "成功的关键是确保您的目标在您心中。",
            "祝你好运。会逐步改善。",
            "如果发生了不好的事情，请不要忘记微笑。",
            "养一只猫是个好主意。一切顺利。",
            "即使它很难，总有一件好事。请相信宇宙的规律。",
        },
        {
            "공부합시다. 꾸준한 노력은 행운의 열쇠입니다.",
            "성공의 열쇠는 목표가 당신의 마음에 있는 것을 확인하는 것입니다.",
            "당신에게 나쁜 일이 생기면 미소 짓는 것을 잊지 마십시오.",
            "고양이를 기르는 것이 좋습니다. 모든게 잘됩니다.",
            "힘들어도 항상 좋은 일이 있습니다. 우주의 법칙을 믿으십시오.",
            "만화나 책을 읽고, 새로 고침하세요!",
        },
    }};
    // Static because the function returns a reference, which would dangle if it were bound to a
    // local vector.
    static const std::vector<std::string> none;
    // The check must come before the cast: drawFortune passes -1 when there is no GameManager, and
    // as a size_t that would index far past the five rows.
    return validLanguage(language) ? lists[(size_t)language] : none;
}

}  // namespace grimpaw
