/*
 * Plays the rewarded video as soon as the component awakes and passes its result to the results
 * screen. Awake sets up the SDK first, since no placement is ready before that, and ShowRewardedAd
 * then hands over a callback that leads to HandleShowResult. ShowRewardedAd is also exposed by
 * name through kSurface.
 */
#include "ads/video_ad_panel.h"

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/ref.h"
#include "results/results_screen.h"

namespace grimpaw {

const gp::Surface<VideoAds> VideoAds::kSurface{
    gp::required("Clear", &VideoAds::Clear),
    gp::method("ShowRewardedAd", &VideoAds::ShowRewardedAd),
};

void VideoAds::Awake() {
    if (!ads::adsEnabled()) return;  // never shown in a build without ads
    ads::Advertisement::Initialize(gp::E().config->adVideoGameId);
    ShowRewardedAd();
}

void VideoAds::ShowRewardedAd() {
    // Not ready: nothing happens and the ad panel stays; its own button leads back.
    if (!ads::Advertisement::IsReady(ads::kRewardedPlacement)) return;
    // The result can arrive seconds later, when this component may be gone, so the callback holds
    // a Ref and drops the result if get() gives null.
    gp::Ref<VideoAds> self(this);
    ads::ShowOptions options;
    options.resultCallback = [self](ads::ShowResult r) {
        if (VideoAds* me = self.get()) me->HandleShowResult(r);
    };
    ads::Advertisement::Show(ads::kRewardedPlacement, std::move(options));
}

void VideoAds::HandleShowResult(ads::ShowResult result) {
    grimpaw::Clear* screen = Clear ? Clear->get<grimpaw::Clear>() : nullptr;
    switch (result) {
        case ads::ShowResult::Failed:
            if (screen) screen->Oping();
            gp::E().log.error("The ad failed to be shown.");
            break;
        case ads::ShowResult::Skipped:
            if (screen) screen->Oping();
            gp::E().log.info("The ad was skipped before reaching the end.");
            break;
        case ads::ShowResult::Finished:
            gp::E().log.info("The ad was successfully shown.");
            if (screen) screen->Oping();
            break;
    }
}

}  // namespace grimpaw
