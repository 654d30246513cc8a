/*
 * Sets up the banner SDK and loads one bottom banner on Awake, then forwards show and remove
 * requests to that view.
 */
#include "ads/banner_ad.h"

#include "state/game_config.h"
#include "platform/core/engine.h"

namespace grimpaw {

const gp::Surface<BannerAd> BannerAd::kSurface{
};

void BannerAd::Awake() {
    if (!ads::adsEnabled()) return;  // a build without ads: no banner, every request does nothing
    const GameConfig& cfg = gameConfig();
    ads::banners::initialize(cfg.adBannerAppId);
    adUnitId = cfg.adBannerUnitId;
    bannerView = std::make_unique<ads::BannerView>(adUnitId, ads::AdSize::standardBanner(), ads::AdPosition::Bottom);
    bannerView->loadAd(ads::AdRequest{});
}

void BannerAd::showBanner() {
    if (bannerView) bannerView->show();
}

void BannerAd::removeBanner() {
    if (!bannerView) return;
    // The view object stays in bannerView, but once destroyed it ignores any later showBanner().
    bannerView->hide();
    bannerView->destroy();
}

}  // namespace grimpaw
