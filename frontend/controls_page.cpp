/*
 * Shows the key and controller button bound to each action and lets the player change them one at
 * a time. Choosing a slot records the action in waiting_ and installs a capture handler on the
 * engine's input; the next press comes back through captured(), which stores it, refuses it or
 * goes on waiting. Whatever ends a wait goes through stopWaiting(), so the state and the handler
 * are dropped together. writeTexts() redraws every label from that state and the current controls,
 * so it has to run after a change to either.
 */
#include "frontend/controls_page.h"

#include "frontend/panel_common.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/storage/store.h"

namespace grimpaw {

using gp::E;

const gp::Surface<ControlsPage> ControlsPage::kSurface{
    gp::required("heading", &ControlsPage::heading),
    gp::required("keyboard", &ControlsPage::keyboard),
    gp::required("controller", &ControlsPage::controller),
    gp::required("hint", &ControlsPage::hint),
    gp::required("reset", &ControlsPage::reset),
    gp::required("names", &ControlsPage::names),
    gp::required("keys", &ControlsPage::keys),
    gp::required("buttons", &ControlsPage::buttons),
    gp::method("Open", &ControlsPage::open),
    gp::method("Close", &ControlsPage::close),
    gp::method("Key", &ControlsPage::waitForKey),
    gp::method("Pad", &ControlsPage::waitForButton),
    gp::method("Reset", &ControlsPage::resetToDefaults),
};

// The other methods pick entries by position, so each language must keep the same order: action i
// is at 3 + i (action 4, Tap, is entry 7), reset at 10, the usual hint at 11, the key and button
// prompts at 12 and 13, the refusal at 14. A language outside 0 to 4 gives an empty list, with
// nothing to index.
std::vector<std::string> ControlsPage::texts(int language) {
    switch (language) {
        case 0:
            return {"操作設定", "キーボード", "コントローラー", "上", "下", "左", "右", "タップ・決定", "戻る",
                    "一時停止", "初期設定に戻す", "変えたい欄を選んでください。Enter・Tab・Esc はいつでも使えます",
                    "「%s」のキーを押してください（Esc で取り消し）", "「%s」のボタンを押してください（Esc で取り消し）",
                    "そのキーは変えられません。ほかのキーを押してください"};
        case 1:
            return {"Controls", "Keyboard", "Controller", "Up", "Down", "Left", "Right", "Tap / OK", "Back", "Pause",
                    "Reset to defaults", "Choose one to change it. Enter, Tab and Esc always work.",
                    "Press the key for \"%s\" (Esc cancels)", "Press the button for \"%s\" (Esc cancels)",
                    "That key keeps its own job: press another one"};
        case 2:
            return {"操作設定", "鍵盤", "控制器", "上", "下", "左", "右", "點擊・確定", "返回", "暫停", "恢復預設",
                    "選擇要更改的項目。Enter、Tab 和 Esc 隨時可用", "請按下「%s」的鍵（Esc 取消）",
                    "請按下「%s」的按鈕（Esc 取消）", "這個鍵不能更改，請按其他鍵"};
        case 3:
            return {"操作设置", "键盘", "控制器", "上", "下", "左", "右", "点击・确定", "返回", "暂停", "恢复默认",
                    "选择要更改的项目。Enter、Tab 和 Esc 随时可用", "请按下「%s」的键（Esc 取消）",
                    "请按下「%s」的按钮（Esc 取消）", "这个键不能更改，请按其他键"};
        case 4:
            return {"조작 설정", "키보드", "컨트롤러", "위", "아래", "왼쪽", "오른쪽", "탭 / 확인", "뒤로", "일시 정지",
                    "기본값으로", "바꿀 항목을 고르세요. Enter, Tab, Esc는 언제나 쓸 수 있습니다",
                    "'%s'에 쓸 키를 누르세요 (Esc로 취소)", "'%s'에 쓸 버튼을 누르세요 (Esc로 취소)",
                    "그 키는 바꿀 수 없습니다. 다른 키를 누르세요"};
        default: return {};
    }
}

namespace {
// Replaces only the first "%s"; a pattern without one comes back unchanged.
std::string withAction(std::string pattern, const std::string& action) {
    if (size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, action);
    return pattern;
}
}  // namespace

void ControlsPage::writeTexts() {
    auto lang = panelLanguage();
    if (!lang) return;
    auto s = texts(lang->language);
    const gp::FontRef& f = lang->font;
    putText(heading, s[0], f);
    putText(keyboard, s[1], f);
    putText(controller, s[2], f);
    putText(reset, s[10], f);
    const gp::Controls& c = E().input->controls;
    for (int i = 0; i < gp::kBoundActions; ++i) {
        if (i < (int)names.size()) putText(names[i], s[3 + i], f);
        // At most one slot shows the ellipsis: with waiting_ at 2 and waitsForButton_ false, that
        // is keys[2], while buttons[2] keeps its name.
        bool waitKey = waiting_ == i && !waitsForButton_, waitButton = waiting_ == i && waitsForButton_;
        // The key names are SDL's, in Latin letters: the Japanese font carries them and the arrows.
        const gp::FontRef& latin = SharedTexts::instance() ? SharedTexts::instance()->japaneseFont : f;
        if (i < (int)keys.size()) putText(keys[i], waitKey ? "…" : gp::keyName(c.keys[i]), latin);
        if (i < (int)buttons.size()) putText(buttons[i], waitButton ? "…" : gp::buttonName(c.buttons[i]), latin);
    }
    // Later assignments win: a note hides the waiting prompt, which hides the usual hint.
    std::string h = s[11];
    if (waiting_ >= 0) h = withAction(s[waitsForButton_ ? 13 : 12], s[3 + waiting_]);
    if (!note_.empty()) h = note_;
    putText(hint, h, f);
}

void ControlsPage::open() {
    if (auto* gm = GameManager::instance()) gm->playStartSound();
    stopWaiting();
    gameObject->SetActive(true);
    writeTexts();
}

void ControlsPage::close() {
    buttonSound();
    stopWaiting();
    gameObject->SetActive(false);
}

// Covers the page being hidden by something other than close(), which would otherwise leave the
// capture handler installed.
void ControlsPage::OnDisable() { stopWaiting(); }

// waitsForButton_ is left as it is, since it only counts while waiting_ is 0 or more.
void ControlsPage::stopWaiting() {
    waiting_ = -1;
    note_.clear();
    if (E().input) E().input->onCapture = nullptr;
}

// Choosing another slot during a wait simply moves the wait there; the earlier action keeps its
// binding.
void ControlsPage::waitForKey(int action) {
    if (action < 0 || action >= gp::kBoundActions) return;
    buttonSound();
    waiting_ = action;
    waitsForButton_ = false;
    note_.clear();
    wait();
    writeTexts();
}

void ControlsPage::waitForButton(int action) {
    if (action < 0 || action >= gp::kBoundActions) return;
    buttonSound();
    waiting_ = action;
    waitsForButton_ = true;
    note_.clear();
    wait();
    writeTexts();
}

void ControlsPage::wait() {
    // The handler holds a Ref, not a bare pointer, so a call after the page is gone finds null and
    // does nothing.
    E().input->onCapture = [self = gp::Ref<ControlsPage>(this)](int key, int button) {
        if (ControlsPage* me = self.get()) me->captured(key, button);
    };
}

void ControlsPage::captured(int key, int button) {
    if (waiting_ < 0) return;
    note_.clear();
    if (key < 0 && button < 0) {  // Escape: the old one stays
        stopWaiting();
        writeTexts();
        return;
    }
    gp::Controls& c = E().input->controls;
    // A reserved key leaves waiting_ alone, so the player can press another one for the same
    // action at once.
    if (!waitsForButton_ && key >= 0 && gp::reservedKey(key)) {
        auto lang = panelLanguage();
        if (lang) note_ = texts(lang->language)[14];
        wait();
        writeTexts();
        return;
    }
    // For example, a key press during a button wait arrives with button below 0 and binds nothing.
    if (waitsForButton_ ? button < 0 : key < 0) {  // the other kind: still waiting
        wait();
        return;
    }
    if (waitsForButton_) c.setButton(waiting_, button);
    else c.setKey(waiting_, key);
    if (E().store) c.save(*E().store);
    buttonSound();
    // The wait must end before the texts are written, or the slot would still show the ellipsis
    // instead of its new name.
    stopWaiting();
    writeTexts();
}

void ControlsPage::resetToDefaults() {
    buttonSound();
    stopWaiting();
    E().input->controls = gp::Controls::defaults();
    if (E().store) E().input->controls.save(*E().store);
    writeTexts();
}

}  // namespace grimpaw
