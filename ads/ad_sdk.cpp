// The desktop stand-ins of the banner-ad and rewarded-video-ad SDKs (see ad_sdk.h).
#include "ads/ad_sdk.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "state/canvas.h"

#ifndef GRIMPAW_ADS
// Used only when the build defines nothing. Defining GRIMPAW_ADS as 0 turns ads off, since both
// the switch below and adsBuilt() compare it with 0.
#define GRIMPAW_ADS 1
#endif

namespace grimpaw::ads {

namespace {

// Starts at the build's value and can be flipped at run time by setAdsEnabledForTests();
// adsBuilt() goes on reporting the build's own value.
bool& adsSwitch() {
    static bool on = GRIMPAW_ADS != 0;
    return on;
}

constexpr const char* kBannerTemplate = "#AdBanner";
constexpr const char* kVideoTemplate = "#AdVideo";

// SDK state lives for the process, as the mobile SDKs' does. The identifiers are only kept to
// know that the SDK was set up; they are never logged.
struct SdkState {
    bool bannerReady = false;
    bool videoReady = false;
    // One-shot: the next videos::show() takes it and empties it.
    std::optional<ShowResult> testResult;
};
SdkState& sdk() {
    static SdkState s;
    return s;
}

const gp::GameObject* findTemplate(const char* path) {
    gp::Scene* s = gp::E().activeScene();
    // No active scene gives null, which callers handle like a missing template.
    return s ? s->find(path) : nullptr;
}

}  // namespace

bool adsBuilt() { return GRIMPAW_ADS != 0; }
bool adsEnabled() { return adsSwitch(); }
void setAdsEnabledForTests(bool on) { adsSwitch() = on; }

// ---------------- banner ----------------

namespace banners {
void initialize(const std::string& appId) {
    // A later call with an empty identifier switches banners off again.
    sdk().bannerReady = !appId.empty();
    if (!sdk().bannerReady) gp::E().log.info("banner ads: no app identifier configured; banners stay off");
}
bool isInitialized() { return sdk().bannerReady; }
}  // namespace banners

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unitId_(std::move(adUnitId)), size_(size), position_(position) {}

BannerView::~BannerView() = default;

gp::GameObject* BannerView::view() const {
    // The order of the tests matters: view_ is dereferenced only after the serial lookup has
    // returned that same pointer, so a stale pointer is not read.
    if (!view_ || gp::E().liveObject(viewSerial_) != view_ || view_->destroyed()) return nullptr;
    return view_;
}

void BannerView::loadAd(const AdRequest&) {
    if (destroyed_ || view()) return;
    if (!banners::isInitialized() || unitId_.empty()) {
        gp::E().log.info("banner ads: not set up; no banner loaded");
        return;
    }
    const gp::GameObject* tmpl = findTemplate(kBannerTemplate);
    if (!tmpl) {
        gp::E().log.error("banner ads: the scene has no #AdBanner template; no banner drawn");
        return;
    }
    // On top of every panel, across the bottom (or top) edge of the canvas.
    view_ = gp::E().Instantiate(tmpl, nullptr);
    viewSerial_ = view_->serial();
    float h = view_->t.size.y * view_->t.scale.y;
    // The canvas origin is its centre and y grows upwards, so the pivot decides the offset. A
    // banner 100 high with pivot.y 0.25 has its pos.y 25 above the bottom edge, or 75 below the
    // top edge.
    float edge = kCanvasH / 2 - h * (1 - view_->t.pivot.y);
    view_->t.pos.x = 0;
    view_->t.pos.y = position_ == AdPosition::Bottom ? -kCanvasH / 2 + h * view_->t.pivot.y : edge;
    // A hide() made before loading is remembered in hidden_, so the new copy starts out inactive.
    if (hidden_) view_->SetActive(false);
}

void BannerView::show() {
    if (destroyed_) return;
    hidden_ = false;
    if (auto* v = view()) v->SetActive(true);
}

void BannerView::hide() {
    if (destroyed_) return;
    hidden_ = true;
    if (auto* v = view()) v->SetActive(false);
}

void BannerView::destroy() {
    if (destroyed_) return;
    // Set first and never cleared: from here on loadAd(), show(), hide() and a second destroy()
    // return at once.
    destroyed_ = true;
    if (auto* v = view()) {
        v->SetActive(false);
        gp::E().Destroy(v);
    }
    view_ = nullptr;
    viewSerial_ = 0;
}

bool BannerView::isVisible() const {
    auto* v = view();
    return v && v->activeInHierarchy();
}

// ---------------- rewarded video ----------------

namespace videos {

void initialize(const std::string& gameId) {
    sdk().videoReady = !gameId.empty();
    if (!sdk().videoReady) gp::E().log.info("video ads: no game identifier configured; videos stay off");
}

bool isInitialized() { return sdk().videoReady; }

// Asks the engine for a player instead of keeping a flag, so there is no second state to hold in
// step with the video object.
bool isShowing() { return gp::E().FindObjectOfType<RewardedVideoPlayer>() != nullptr; }

bool isReady(const std::string& placementId) {
    return sdk().videoReady && placementId == kRewardedPlacement && !isShowing() && findTemplate(kVideoTemplate);
}

void show(const std::string& placementId, ShowOptions options) {
    // Captures options by reference, so it works only until the callback is moved into the player
    // at the end.
    auto report = [&](ShowResult r) {
        if (options.resultCallback) options.resultCallback(r);
    };
    // Comes before the readiness check, so a test result is reported even when the SDK was never
    // set up. It is cleared before the report, so a callback that calls show() again does not get
    // it twice.
    if (sdk().testResult) {
        ShowResult r = *sdk().testResult;
        sdk().testResult.reset();
        report(r);
        return;
    }
    if (!isReady(placementId)) {
        report(ShowResult::Failed);
        return;
    }
    gp::GameObject* v = gp::E().Instantiate(findTemplate(kVideoTemplate), nullptr);
    auto* player = v->get<RewardedVideoPlayer>();
    // A template without the player component could never report back, so the copy is removed and
    // the failure reported here.
    if (!player) {
        gp::E().Destroy(v);
        report(ShowResult::Failed);
        return;
    }
    player->onResult = std::move(options.resultCallback);
}

void setTestResult(std::optional<ShowResult> result) { sdk().testResult = result; }

}  // namespace videos

// ---------------- the stand-in video on screen ----------------

const gp::Surface<RewardedVideoPlayer> RewardedVideoPlayer::kSurface{
    gp::field("duration", &RewardedVideoPlayer::duration),
    gp::optional("progress", &RewardedVideoPlayer::progress),
    gp::optional("countdown", &RewardedVideoPlayer::countdown),
    gp::optional("skip", &RewardedVideoPlayer::skip),
    gp::field("skipAfter", &RewardedVideoPlayer::skipAfter),
    gp::optional("picture", &RewardedVideoPlayer::picture),
    gp::method("Skip", &RewardedVideoPlayer::skipVideo),
};

void RewardedVideoPlayer::Start() {
    // With skipAfter at 0 or below the button is there from the start; otherwise Update() reveals
    // it.
    if (skip) skip->SetActive(skipAfter <= 0);
    if (progress) progress->t.scale.x = 0;
    if (countdown) countdown->SetText(std::to_string((int)std::ceil(duration)));
}

void RewardedVideoPlayer::Update() {
    if (closed_) return;
    elapsed_ += gp::E().clock.dt;
    // With duration 5 and 1.2 seconds elapsed, the bar stands at 0.24 and the countdown shows 4,
    // from 3.8 rounded up. A duration of 0 counts as full at once, without dividing by it.
    float t = duration > 0 ? std::min(1.f, elapsed_ / duration) : 1.f;
    if (progress) progress->t.scale.x = t;
    if (countdown) countdown->SetText(std::to_string(std::max(0, (int)std::ceil(duration - elapsed_))));
    if (picture) picture->t.rot.z = 6.f * std::sin(elapsed_ * 3.f);
    if (skip && !skip->activeSelf() && elapsed_ >= skipAfter) skip->SetActive(true);
    if (elapsed_ >= duration) close(ShowResult::Finished);
}

void RewardedVideoPlayer::skipVideo() {
    if (!closed_) close(ShowResult::Skipped);
}

void RewardedVideoPlayer::close(ShowResult r) {
    // Set before the callback runs, so neither skipVideo() nor another Update() can report a
    // second result.
    closed_ = true;
    // Moved to a local so that the call below does not depend on this component after Destroy().
    // The member is then set to null explicitly, because a moved-from std::function has an
    // unspecified value.
    auto cb = std::move(onResult);
    onResult = nullptr;
    gameObject->SetActive(false);
    gp::E().Destroy(gameObject);
    if (cb) cb(r);
}

}  // namespace grimpaw::ads
