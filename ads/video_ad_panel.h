// VideoAdPanel: the rewarded video on the ad panel. When the panel is first shown it sets up the
// video SDK and plays the video if one is ready; however the video closes, the game returns to
// the title through the results screen.
#pragma once
#include "ads/ad_sdk.h"
#include "platform/core/surface.h"

namespace grimpaw {

class VideoAdPanel : public gp::ComponentT<VideoAdPanel> {
public:
    static constexpr const char* kTypeName = "VideoAds";
    static const gp::Surface<VideoAdPanel> kSurface;

    gp::GameObject* resultsPanel = nullptr;  // the results panel, carrying the results screen

    void Awake() override;

    void showRewardedAd();
    void handleShowResult(ads::ShowResult result);

    // Back to the title through the results screen on `resultsPanel`. Set at start-up by
    // results/ (results_screen.cpp), which ads/ may not include; constinit, so no static
    // initialiser runs before it and undoes the setting.
    using ReturnThroughResults = void (*)(gp::GameObject& resultsPanel);
    static constinit inline ReturnThroughResults returnThroughResults = nullptr;
};

}  // namespace grimpaw
