// Registers the ad component classes by name for the scene data.
#include "ads/ad_sdk.h"
#include "ads/admob.h"
#include "ads/video_ads.h"
#include "platform/scene.h"

namespace grimpaw {
void registerAdsComponents() {
    gp::registerComponentClass<AdMob>();
    gp::registerComponentClass<VideoAds>();
    gp::registerComponentClass<ads::RewardedVideoPlayer>();
}
}  // namespace grimpaw
