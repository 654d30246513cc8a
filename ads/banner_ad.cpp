/*
 * Loads the bottom banner when the component awakes, provided ads are enabled; without them
 * bannerView stays null, which both exposed methods check before they touch it, and AdHide ends
 * the banner for good rather than merely hiding it.
 */
#include "ads/banner_ad.h"

#include "platform/config.h"
#include "platform/engine.h"

namespace grimpaw {

const gp::Surface<AdMob> AdMob::kSurface{
    gp::method("BannerView", &AdMob::BannerView),
    gp::method("AdHide", &AdMob::AdHide),
};

void AdMob::Awake() {
    if (!ads::adsEnabled()) return;  // a build without ads: no banner, every request does nothing
    const gp::Config& cfg = *gp::E().config;
    ads::MobileAds::Initialize(cfg.adBannerAppId);
    adUnitId = cfg.adBannerUnitId;
    bannerView = std::make_unique<ads::BannerView>(adUnitId, ads::AdSize::Banner(), ads::AdPosition::Bottom);
    bannerView->LoadAd(ads::AdRequest{});
}

void AdMob::BannerView() {
    if (bannerView) bannerView->Show();
}

void AdMob::AdHide() {
    if (!bannerView) return;
    bannerView->Hide();
    bannerView->Destroy();
}

}  // namespace grimpaw
