/*
 * Starts the rewarded video when the panel awakes and, once its result arrives, logs it and leaves
 * through the results screen. The result comes back by callback, possibly before show() has
 * returned.
 */
#include "ads/video_ad_panel.h"

#include "state/game_config.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace grimpaw {

const gp::Surface<VideoAdPanel> VideoAdPanel::kSurface{
    gp::required("Clear", &VideoAdPanel::resultsPanel),
};

void VideoAdPanel::Awake() {
    if (!ads::adsEnabled()) return;  // never shown in a build without ads
    ads::videos::initialize(gameConfig().adVideoGameId);
    showRewardedAd();
}

void VideoAdPanel::showRewardedAd() {
    // Not ready: nothing happens and the ad panel stays; its own button leads back.
    if (!ads::videos::isReady(ads::kRewardedPlacement)) return;
    // The callback is held by the video player, not by this panel, so it reaches the panel through
    // a Ref and does nothing when get() gives null.
    gp::Ref<VideoAdPanel> self(this);
    ads::ShowOptions options;
    options.resultCallback = [self](ads::ShowResult r) {
        if (VideoAdPanel* me = self.get()) me->handleShowResult(r);
    };
    ads::videos::show(ads::kRewardedPlacement, std::move(options));
}

void VideoAdPanel::handleShowResult(ads::ShowResult result) {
    // Null when either the panel or the start-up hook is unset; the result is then only logged.
    gp::GameObject* results = resultsPanel && returnThroughResults ? resultsPanel : nullptr;
    switch (result) {
        case ads::ShowResult::Failed:
            if (results) returnThroughResults(*results);
            gp::E().log.error("The ad failed to be shown.");
            break;
        case ads::ShowResult::Skipped:
            if (results) returnThroughResults(*results);
            gp::E().log.info("The ad was skipped before reaching the end.");
            break;
        case ads::ShowResult::Finished:
            gp::E().log.info("The ad was successfully shown.");
            if (results) returnThroughResults(*results);
            break;
    }
}

}  // namespace grimpaw
