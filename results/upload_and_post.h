// TweetManager: shares a result. It captures the finished screen, uploads it to the image host
// and opens the post's web intent in the system browser with the text, the picture's link and
// the hashtags; the player completes the post there. A build without the image host's client ID
// saves the picture in the player's pictures folder instead (the share card says where) and
// opens the post without a picture.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/surface.h"

namespace grimpaw {

class TweetManager final : public gp::ComponentT<TweetManager> {
public:
    static constexpr const char* kTypeName = "TweetManager";
    static const gp::Surface<TweetManager> kSurface;
    // Bytes of the image host's reply: its XML is under 1 KiB. A longer reply is stopped as it
    // arrives, and the post goes without the picture's link.
    static constexpr size_t kUploadReplyMaxBytes = 16 * 1024;
    std::vector<std::string> hashTags;  // from the scene; else the configured hashtags
    std::string clientID;               // the image host's identifier for this game (secret)

    void Awake() override;

    // The instance in service: found in the loaded scenes, or made on a new object (which then
    // has only what the configuration gives it).
    static TweetManager* instance();
    // The client ID; throws with "ClientIDをセットしてください" when there is none.
    const std::string& requiredClientId() const;
    // The upload and post of one share, to be run as a step routine of the caller.
    static gp::Routine postWithScreenshot(std::string text);

    // The picture's link in an image host reply: <data><link>...</link></data> without its last
    // four characters (the file extension); empty for any other reply. A pure function of the
    // text (it is fuzzed).
    static std::string linkOf(const std::string& xml);
    // The web intent address for `text` and the hashtags.
    static std::string postAddress(const std::string& base, const std::string& text, const std::vector<std::string>& tags);
    // The name of a saved picture taken at `when` (local time), the `n`th try of that second:
    // "Grimpaw-YYYYMMDD-HHMMSS.png", then "...-2.png" and on.
    static std::string pictureName(std::time_t when, int n);

private:
    // Saves the finished frame (e.renderer's) as a PNG in the player's pictures folder. Returns the file's
    // path as the player reads it ("~/Pictures/..."), or "" when it could not be saved (logged).
    static std::string savePicture(gp::Engine& e);
};

}  // namespace grimpaw
