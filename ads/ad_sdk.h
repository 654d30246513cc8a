// The two ad SDKs the game talks to: a banner-ad SDK and a rewarded-video-ad SDK.
//
// On the desktop both are our own stand-ins with the shape of the mobile SDKs' interfaces. They
// draw into the loaded scene, on top of every panel, as an ad network's overlay would:
//  - the banner is a copy of the scene template "#AdBanner", placed at the bottom of the screen;
//  - the rewarded "video" is a copy of "#AdVideo": it plays for a few seconds and reports
//    Finished, or Skipped when the player presses its skip button, or Failed when it cannot play.
// Identifiers (app, unit, game) are handed in by the caller from the configuration; they are
// kept for the session and never written anywhere.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw::ads {

// Whether this build shows ads: the build option GRIMPAW_ADS (on by default; off for
// distributions that ship without ads). Without them there is no banner and no strip behind it,
// the return from the results goes straight to the title (no video panel, the counter "ADS"
// neither raised nor saved), and the video SDK is never set up.
bool adsEnabled();
// Tests: both flavours in one build. The value of the build is adsBuilt().
void setAdsEnabledForTests(bool on);
bool adsBuilt();

// ---------------- banner-ad SDK ----------------

enum class AdPosition { Top, Bottom };

// Banner sizes in the SDK's density-independent units; the stand-in draws the standard banner
// across the width of the canvas.
struct AdSize {
    int width = 320, height = 50;
    static AdSize standardBanner() { return {320, 50}; }
};

// A default ad request (no targeting).
struct AdRequest {};

namespace banners {
void initialize(const std::string& appId);
bool isInitialized();
}  // namespace banners

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // Loads an ad into the banner; once loaded the banner is on screen.
    void loadAd(const AdRequest& request);
    void show();
    void hide();
    // Removes the banner for good; every later call on this handle does nothing.
    void destroy();

    bool isLoaded() const { return view() != nullptr; }
    bool isVisible() const;
    bool isDestroyed() const { return destroyed_; }
    // The drawn banner, while it exists (tests and screenshots).
    gp::GameObject* view() const;

private:
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool destroyed_ = false;
    bool hidden_ = false;
    gp::GameObject* view_ = nullptr;
    uint64_t viewSerial_ = 0;
};

// ---------------- rewarded-video SDK ----------------

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

namespace videos {
void initialize(const std::string& gameId);
bool isInitialized();
// Whether the placement has a video ready to show.
bool isReady(const std::string& placementId);
// Shows the placement's video; the result arrives through options.resultCallback on the game
// thread when the video closes. A placement that is not ready reports Failed at once.
void show(const std::string& placementId, ShowOptions options);
bool isShowing();

// The stand-in's test mode, as the real SDKs have one: the next Show reports `result` at once
// instead of playing (empty = play normally). Used by tests and tools to reach the failure path.
void setTestResult(std::optional<ShowResult> result);
}  // namespace videos

inline constexpr const char* kRewardedPlacement = "rewardedVideo";

// The stand-in video on screen: counts down its few seconds, fills its progress bar and offers
// the skip button. Lives on the root of the "#AdVideo" copy.
class RewardedVideoPlayer : public gp::ComponentT<RewardedVideoPlayer> {
public:
    static constexpr const char* kTypeName = "RewardedVideoPlayer";
    static const gp::Surface<RewardedVideoPlayer> kSurface;
    float duration = 5;                   // seconds of "video"
    gp::GameObject* progress = nullptr;   // scaled in x from 0 to 1 over the video
    gp::Label* countdown = nullptr;       // whole seconds left
    gp::GameObject* skip = nullptr;       // the skip button, shown after skipAfter seconds
    float skipAfter = 1;
    gp::GameObject* picture = nullptr;    // the "video" picture, bobbing while it plays (optional)

    std::function<void(ShowResult)> onResult;

    void Start() override;
    void Update() override;
    void skipVideo();
    float elapsed() const { return elapsed_; }

private:
    float elapsed_ = 0;
    bool closed_ = false;
    void close(ShowResult r);
};

}  // namespace grimpaw::ads
