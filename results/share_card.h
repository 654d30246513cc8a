// Game_mode_SCS: the share card on the share panel. When the panel is first shown after the scene
// loads it writes the mode name, the score card (score and play time) and a fortune drawn at
// random; each share drops twenty Grimpaws onto the card, where they tumble and pile up.
#pragma once
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace grimpaw {

class Game_mode_SCS : public gp::ComponentT<Game_mode_SCS> {
public:
    static constexpr const char* kTypeName = "Game_mode_SCS";
    static const gp::Surface<Game_mode_SCS> kSurface;

    gp::GameObject* Cat_template = nullptr;  // the Grimpaw copied onto the card
    gp::GameObject* Cat_plice = nullptr;     // parent of the card's Grimpaws
    gp::Label* mode_TEXT = nullptr;
    gp::GameObject* score_TEXT = nullptr;    // carries a rich-text label
    std::string text;                        // the mode name written to mode_TEXT
    std::string omikuzi;
    gp::Label* Omikuzi = nullptr;            // the fortune: heading and text
    gp::Label* saved = nullptr;              // under the card: where its picture was saved

    void OnEnable() override;

    void Down();                      // twenty Grimpaws onto the card
    void CreateObake(int mode_kind);  // one, of a kind among the first `mode_kind`
    void OmikuziP();                  // draws a fortune and shows it

    // The fortune heading and the fortunes of language `sub` (empty outside 0..4).
    static std::string fortuneHeading(int sub);
    static const std::vector<std::string>& fortunes(int sub);
    // Back to the results before the card closes by itself. While a picture of the card is due
    // (see HoldForPicture) the card stays drawn and closes as soon as the picture is taken.
    void Close();

    // The share sequence is about to have a picture of the card taken: until PictureTaken(), a
    // close waits, so that the picture uploaded is always the card.
    void HoldForPicture();
    void PictureTaken();

    // A build without an image host keeps the card's picture in the player's pictures folder:
    // the card then stays on screen until the player closes it, and says where the picture is
    // (`shownPath`, as the player reads it), or that it could not be saved (empty).
    void PictureSaved(const std::string& shownPath);
    bool staysOpen() const { return staysOpen_; }
    // The message under the card in language `sub` (English outside 0..4).
    static std::string savedText(int sub, const std::string& shownPath);

private:
    bool written_ = false;
    bool pictureDue_ = false;
    bool closeAsked_ = false;  // a close came while the picture was due
    bool staysOpen_ = false;   // the picture was saved here: only the player closes the card
    void write();
    void closeNow();
};

}  // namespace grimpaw
