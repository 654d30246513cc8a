/*
 * Turns a storage trouble reported by the store into a two-line text and shows it once in a
 * self-removing banner. The text builder picks a reason and a next step from language tables and
 * returns an empty string when there is nothing to say. The display function relies on that empty
 * string to stop early, and otherwise sets the store's flag before it builds the banner, so later
 * calls see that flag and return at once. The banner is a root image with one child label, and its
 * fade and its removal are timed from the same two constants.
 */
#include "state/save_notice.h"

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "state/language.h"
#include "state/shared_texts.h"
#include "state/canvas.h"

namespace grimpaw {

namespace {

// Opens the first line and ends in a colon, because a reason is appended straight after it.
constexpr LanguageRow kCannotSave{"進行状況を保存できません：", "Your progress cannot be saved: ", "無法儲存遊戲進度：",
                                  "无法保存游戏进度：", "진행 상황을 저장할 수 없습니다: "};
// The reasons finish the sentence begun above, which is why the English ones start in lower case.
constexpr LanguageRow kReadOnly{"保存先のフォルダが読み取り専用です。", "the save folder is read-only.",
                                "存檔資料夾為唯讀。", "存档文件夹为只读。", "저장 폴더가 읽기 전용입니다."};
constexpr LanguageRow kDiskFull{"ディスクの空きがありません。", "the disk is full.", "磁碟空間已滿。", "磁盘空间已满。",
                                "디스크 공간이 부족합니다."};
constexpr LanguageRow kDiskError{"ディスクの読み書きに失敗しました。", "the disk reported an error.", "磁碟讀寫失敗。",
                                 "磁盘读写失败。", "디스크 읽기/쓰기에 실패했습니다."};
constexpr LanguageRow kNoFolder{"保存先のフォルダがなく、作れません。", "the save folder cannot be made.",
                                "存檔資料夾不存在且無法建立。", "存档文件夹不存在且无法创建。", "저장 폴더가 없고 만들 수 없습니다."};
constexpr LanguageRow kNotAFile{"保存ファイルの種類が違います。", "the save file is not a regular file.",
                                "存檔不是一般檔案。", "存档不是普通文件。", "저장 파일이 일반 파일이 아닙니다."};
constexpr LanguageRow kWrongFile{"保存ファイルの形式が不明です。", "the save file is in an unknown form.", "存檔格式無法辨識。",
                                 "存档格式无法识别。", "저장 파일의 형식을 알 수 없습니다."};
constexpr LanguageRow kOtherCopy{"ゲームがすでに起動しています。", "the game is already running.", "遊戲已在執行中。",
                                 "游戏已在运行中。", "게임이 이미 실행 중입니다."};
// Second line: what happens next.
constexpr LanguageRow kRetry{"保存できるようになりしだい保存します。", "It will be saved as soon as it can be.",
                             "一旦可以儲存就會自動儲存。", "一旦可以保存就会自动保存。", "저장할 수 있게 되면 자동으로 저장합니다."};
// Used for the running second copy alone; the other troubles get the retry line.
constexpr LanguageRow kCloseOther{"もう一方を閉じてから遊んでください。", "Close the other one to keep your progress.",
                                  "請關閉另一個遊戲後再玩。", "请关闭另一个游戏后再玩。", "다른 하나를 닫고 플레이해 주세요."};

// Layout, in canvas units: a banner across the top, clear of the screen's edge.
constexpr float kWidth = 700, kHeight = 104;
constexpr float kTopMargin = 8;
constexpr float kPadding = 18;       // text inset from the banner's edges
constexpr float kBorder = 24;        // corner size of the banner's frame, unstretched
const gp::Color kTextColour = gp::Color::rgba8(255, 236, 214);
constexpr float kFontSize = 26;
constexpr float kShownSeconds = 7;   // fully visible
constexpr float kFadeSeconds = 1;

}  // namespace

std::string saveNoticeText(int sub, gp::Store::Trouble trouble) {
    using T = gp::Store::Trouble;
    // Must come before the table reads below, which use the index unchecked.
    if (!validLanguage(sub) || trouble == T::None) return {};
    // A trouble not named in this chain falls through to the general disk error, so a new kind
    // needs its own branch to get its own wording.
    const LanguageRow& reason = trouble == T::ReadOnly    ? kReadOnly
                                : trouble == T::DiskFull  ? kDiskFull
                                : trouble == T::OtherCopy ? kOtherCopy
                                : trouble == T::NoFolder  ? kNoFolder
                                : trouble == T::NotAFile  ? kNotAFile
                                : trouble == T::WrongFile ? kWrongFile
                                                          : kDiskError;
    const LanguageRow& next = trouble == T::OtherCopy ? kCloseOther : kRetry;
    // With language 1 and DiskFull this gives "Your progress cannot be saved: the disk is full."
    // and, below it, "It will be saved as soon as it can be."
    return std::string(kCannotSave[sub]) + reason[sub] + "\n" + next[sub];
}

gp::GameObject* showSaveNoticeIfNeeded(int sub) {
    gp::Engine& e = gp::E();
    if (!e.store || e.store->troubleShown) return nullptr;
    std::string text = saveNoticeText(sub, e.store->trouble());
    // Returning here leaves the flag unset, so a call made before a scene is active does not use
    // up the session's one notice.
    if (text.empty() || !e.activeScene()) return nullptr;
    e.store->troubleShown = true;
    e.log.info("save: the player is told: " + text);

    // A root made now is drawn after every root of the scene data: on top of every screen.
    gp::GameObject* root = e.CreateObject(kSaveNoticeName);
    root->t.size = {kWidth, kHeight};
    // The banner's centre lies 60 units below the canvas top: 8 of margin plus 52, half its
    // height.
    root->t.pos = {0, kCanvasH / 2 - kTopMargin - kHeight / 2, 0};
    auto* bg = root->add<gp::Image>();
    bg->sprite = {"panel_dark"};
    bg->type = gp::ImageType::Sliced;
    bg->borders = {kBorder, kBorder, kBorder, kBorder};
    auto* motion = root->add<gp::Motion>();
    motion->fadeAfter = kShownSeconds;
    motion->fadeTime = kFadeSeconds;

    gp::GameObject* textObj = e.CreateObject("Text", root);
    // The padding is taken off both sides, leaving 664 by 68 units for the two lines.
    textObj->t.size = {kWidth - 2 * kPadding, kHeight - 2 * kPadding};
    auto* label = textObj->add<gp::Label>();
    label->text = text;
    label->richText = false;
    label->fontSize = kFontSize;
    label->color = kTextColour;
    SharedTexts* texts = SharedTexts::instance();
    // Falls back to a font named directly when the shared texts are absent or hold no font for
    // this language, so the notice does not depend on them.
    label->font = texts && texts->font(sub) ? texts->font(sub) : gp::FontRef{"jp_font"};
    // Removal falls at 7 + 1 = 8 seconds, when the fade ends; a longer fade must lengthen this sum
    // too, or the banner would vanish partway.
    e.Destroy(root, kShownSeconds + kFadeSeconds);
    return root;
}

}  // namespace grimpaw
