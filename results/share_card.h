// ShareCard: the share card on the share panel. When the panel is first shown after the scene
// loads it writes the mode name, the score card (score and play time) and a fortune drawn at
// random; each share drops twenty Grimpaws onto the card, where they tumble and pile up.
#pragma once
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class GameManager;

class ShareCard : public gp::ComponentT<ShareCard> {
public:
    static constexpr const char* kTypeName = "Game_mode_SCS";
    static const gp::Surface<ShareCard> kSurface;

    gp::GameObject* grimpawTemplate = nullptr;  // the Grimpaw copied onto the card
    gp::GameObject* grimpawParent = nullptr;     // parent of the card's Grimpaws
    gp::Label* modeText = nullptr;
    gp::GameObject* scoreText = nullptr;    // carries a rich-text label
    std::string modeName;                        // the mode name written to modeText
    std::string fortune;
    gp::Label* fortuneLabel = nullptr;            // the fortune: heading and text
    gp::Label* savedLabel = nullptr;              // under the card: where its picture was saved

    void OnEnable() override;

    void dropGrimpaws();                      // twenty Grimpaws onto the card
    void dropGrimpaw(int kindCount);  // one, of a kind among the first `mode_kind`
    void drawFortune();                  // draws a fortune and shows it

    // The fortune heading and the fortunes of language `sub` (empty outside 0..4).
    static std::string fortuneHeading(int language);
    static const std::vector<std::string>& fortunes(int language);
    // Back to the results before the card closes by itself. While a picture of the card is due
    // (see holdForPicture) the card stays drawn and closes as soon as the picture is taken.
    void close();

    // The share sequence is about to have a picture of the card taken: until pictureTaken(), a
    // close waits, so that the picture uploaded is always the card.
    void holdForPicture();
    void pictureTaken();

    // A build without an image host keeps the card's picture in the player's pictures folder:
    // the card then stays on screen until the player closes it, and says where the picture is
    // (`shownPath`, as the player reads it), or that it could not be saved (empty).
    void pictureSaved(const std::string& shownPath);
    bool staysOpen() const { return staysOpen_; }
    // The message under the card in language `sub` (English outside 0..4).
    static std::string savedText(int language, const std::string& shownPath);

private:
    bool written_ = false;
    bool pictureDue_ = false;
    bool closeAsked_ = false;  // a close came while the picture was due
    bool staysOpen_ = false;   // the picture was saved here: only the player closes the card
    void write();
    void closeNow();
};

// The share sequence of the results' Share button (opens the share-card panel). The card's picture
// is taken kSharePictureAfter seconds after it opens, and it gives way to the results
// kShareCardSeconds after it opens unless the player closed it first. It runs as a routine of the
// game manager `gm`, which stays on while the results and the card are hidden.
inline constexpr float kSharePictureAfter = 0.5f;  // seconds
inline constexpr float kShareCardSeconds = 1.5f;   // seconds
void openShareCard(GameManager& gm);
gp::Routine showShareCard(GameManager& gm);

}  // namespace grimpaw
