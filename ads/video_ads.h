// VideoAds: the rewarded video on the ad panel. When the panel is first shown it sets up the
// video SDK and plays the video if one is ready; however the video closes, the game returns to
// the title through the results screen.
#pragma once
#include "ads/ad_sdk.h"
#include "platform/object.h"

namespace grimpaw {

class VideoAds : public gp::ComponentT<VideoAds> {
public:
    static constexpr const char* kTypeName = "VideoAds";

    gp::GameObject* Clear = nullptr;  // the results panel, carrying the results screen

    void bind(gp::Binder& b) override;
    bool call(std::string_view m, const gp::Arg& a) override;
    void Awake() override;

    void ShowRewardedAd();
    void HandleShowResult(ads::ShowResult result);
};

}  // namespace grimpaw
