// Game_mode_2: the texts several screens share, in the five languages, and the four language
// fonts. Each operation rewrites a group of labels for the manager's current language (and mode
// or collected endings) and gives each label its language's font.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "state/language.h"
#include "state/singleton.h"

namespace grimpaw {

// Sets the text of `l` (nothing when null) and the font of the language it is written in.
inline void putText(gp::Label* l, const std::string& s, const gp::FontRef& f) {
    if (!l) return;
    l->SetText(s);
    l->font = f;
}

class Game_mode_2 final : public gp::ComponentT<Game_mode_2, SingletonBehaviour<Game_mode_2>> {
public:
    static constexpr const char* kTypeName = "Game_mode_2";
    static const gp::Surface<Game_mode_2> kSurface;

    gp::Label* SubText = nullptr;
    gp::Label* ModeText = nullptr;
    gp::Label *gamestart = nullptr, *collect = nullptr, *ranking = nullptr, *tokuten_1 = nullptr,
              *tokuten_2 = nullptr, *op_title = nullptr, *op_menu = nullptr;
    std::vector<gp::Label*> Title = std::vector<gp::Label*>(7, nullptr);
    gp::Label* Rank_title = nullptr;
    gp::Label *Rank_btn_1 = nullptr, *Rank_btn_2 = nullptr, *Rank_btn_3 = nullptr, *Rank_btn_4 = nullptr;
    gp::Label *RankingBtn1 = nullptr, *RankingBtn2 = nullptr, *RankingBtn3 = nullptr, *RankingBtn4 = nullptr,
              *RankingBtn5 = nullptr, *RankingBtn6 = nullptr;
    gp::Label* Still_com = nullptr;
    std::string Com;
    gp::Label* RankingTittle = nullptr;
    std::string text;
    gp::FontRef jp_font, ch_font, ko_font, ch_font2;

    void Sub_henkan(int sub);
    void Text();
    void GrimpawTitleText();
    void Mode_henkan(int mode);
    void Get_ModeTextSTR(gp::Label* OBJ);
    void Scine2();
    void Scine2_comment(int num);
    void RankingTitlle_top();
    void RankingTitlle(int num, int obj_num);

    // The font of language `sub` (jp_font for Japanese and English); jp_font for other values.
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
