// BannerAd: the banner at the bottom of the screen. Created with each load of the main scene (so it
// is there on the title), removed by the title when a run starts, shown again on request.
#pragma once
#include <memory>
#include <string>

#include "ads/ad_sdk.h"
#include "platform/core/surface.h"

namespace grimpaw {

class BannerAd : public gp::ComponentT<BannerAd> {
public:
    static constexpr const char* kTypeName = "AdMob";
    static const gp::Surface<BannerAd> kSurface;

    std::unique_ptr<ads::BannerView> bannerView;      // the banner created on creation
    std::string adUnitId;                              // the banner unit identifier (configuration)

    BannerAd() = default;
    BannerAd(const BannerAd& o) : gp::ComponentT<BannerAd>(o), adUnitId(o.adUnitId) {}

    void Awake() override;

    // Shows the banner.
    void showBanner();
    // Hides the banner, then destroys it.
    void removeBanner();
};

}  // namespace grimpaw
