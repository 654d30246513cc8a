/*
 * Starts the rewarded video when the component awakes and reacts to how it ended. Control runs
 * from Awake through SDK setup to ShowRewardedAd, and comes back later through a callback into
 * HandleShowResult. Whatever the result, that method calls Oping on the results screen if Clear is
 * set and carries one; otherwise it only logs.
 */
#include "ads/video_ads.h"

#include "platform/binder.h"
#include "platform/config.h"
#include "platform/engine.h"
#include "results/clear.h"

namespace grimpaw {

void VideoAds::bind(gp::Binder& b) { b.ref("Clear", Clear); }

bool VideoAds::call(std::string_view m, const gp::Arg& a) {
    // Names not matched here fall through to the base class.
    return gp::dispatch(m, a, {{"ShowRewardedAd", [&](const gp::Arg&) { ShowRewardedAd(); }}}) ||
           Component::call(m, a);
}

void VideoAds::Awake() {
    if (!ads::adsEnabled()) return;  // never shown in a build without ads
    ads::Advertisement::Initialize(gp::E().config->adVideoGameId);
    ShowRewardedAd();
}

void VideoAds::ShowRewardedAd() {
    // Not ready: nothing happens and the ad panel stays; its own button leads back.
    if (!ads::Advertisement::IsReady(ads::kRewardedPlacement)) return;
    // The callback keeps the serial rather than this, because the component may be destroyed while
    // the video plays; the lookup then gives null and the result is dropped.
    uint64_t self = serial();
    ads::ShowOptions options;
    options.resultCallback = [self](ads::ShowResult r) {
        if (auto* me = static_cast<VideoAds*>(gp::E().liveComponent(self))) me->HandleShowResult(r);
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
