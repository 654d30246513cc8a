// SharedTexts: the texts several screens share, in the five languages, and the four language
// fonts. Each operation rewrites a group of labels for the manager's current language (and mode
// or collected endings) and gives each label its language's font.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/ui.h"
#include "state/language.h"
#include "state/singleton.h"

namespace grimpaw {

// Sets the text of `l` (nothing when null) and the font of the language it is written in.
inline void putText(gp::Label* l, const std::string& s, const gp::FontRef& f) {
    if (!l) return;
    l->SetText(s);
    l->font = f;
}

class SharedTexts final : public gp::ComponentT<SharedTexts, SingletonBehaviour<SharedTexts>> {
public:
    static constexpr const char* kTypeName = "Game_mode_2";
    static const gp::Surface<SharedTexts> kSurface;

    gp::Label* languageLabel = nullptr;
    gp::Label* modeText = nullptr;
    gp::Label *gameStartLabel = nullptr, *galleryLabel = nullptr, *rankingLabel = nullptr, *bonusHintLabel = nullptr,
              *bonusLabel = nullptr, *titleLabel = nullptr, *menuLabel = nullptr;
    std::vector<gp::Label*> gameTitleLabels = std::vector<gp::Label*>(7, nullptr);
    gp::Label* galleryHeading = nullptr;
    gp::Label *endingEntryS = nullptr, *endingEntryA = nullptr, *endingEntryB = nullptr, *endingEntryC = nullptr;
    gp::Label *rankingButton1 = nullptr, *rankingButton2 = nullptr, *rankingButton3 = nullptr, *rankingButton4 = nullptr,
              *rankingButton5 = nullptr, *rankingButton6 = nullptr;
    gp::Label* endingCommentLabel = nullptr;
    std::string endingComment;
    gp::Label* rankingHeading = nullptr;
    std::string text;
    gp::FontRef japaneseFont, traditionalChineseFont, koreanFont, simplifiedChineseFont;

    void applyLanguage(int sub);
    void writeTitleTexts();
    void writeGameTitles();
    void writeModeText(int mode);
    void writeModeTextTo(gp::Label* label);
    void writeGalleryTexts();
    void writeEndingComment(int num);
    void writeRankingHeading();
    void writeRankingCaption(int num, int labelSlot);

    // The font of language `sub` (japaneseFont for Japanese and English); japaneseFont for other values.
    const gp::FontRef& font(int sub) const;
    // The mode label ("モード1:普通", "mode1:Easy", ...) of `mode` in language `sub`; empty when
    // either index is out of range.
    static std::string modeLabel(int sub, int mode);
    // The caption of ranking category `num` (1..4 the modes, 5 the own records) in language
    // `sub`; empty when either is out of range.
    static std::string categoryCaption(int sub, int num);
    // The name shown on the language button for `sub`.
    static std::string languageName(int sub);
};

}  // namespace grimpaw
