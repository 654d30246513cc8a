// Tweens: eased moves, scales, turns, fades and count-ups, with sequences and delayed callbacks.
#include "platform/core/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace gp {

// Four parabolas of the same steepness that meet where the curve touches 1: at t = 1/2.75 the
// first gives 7.5625 / 7.5625 = 1. The added constants are the lowest points of the later arcs,
// 0.75 at t = 1.5/2.75 for the second. Expects t within 0..1, which applyEase ensures.
static float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Time is clamped to 0..1 but the result is not: the Back and Elastic curves leave that range on
// purpose, so a tweened value can pass its target or dip below its start for a while.
float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // c1 sets how far the Back curves overshoot. c3 must stay c1 + 1, so that InBack ends on c3 -
    // c1 = 1 and OutBack starts on 1 - c3 + c1 = 0.
    const float c1 = 1.70158f, c3 = c1 + 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to exactly 0;
        // OutExpo pins its end in the same way.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack: {
            const float c2 = c1 * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        }
        case Ease::InElastic: {
            // One sine wave per 0.3 of t. Both ends are pinned because the damped wave does not
            // land exactly on 0 or 1 there.
            const float c4 = 2 * kPi / 3;
            return t == 0 ? 0 : t == 1 ? 1 : -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            const float c4 = 2 * kPi / 3;
            return t == 0 ? 0 : t == 1 ? 1 : std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
    }
    return t;
}

// One step: check the target, move the clock, capture the start value once, apply the eased
// fraction, then run the callbacks. Setters and callbacks may kill this tween, which is why killed
// is tested again along the way.
bool Tween::advance(float dt) {
    if (killed) return true;
    if (done) return true;
    if (targetSerial) {
        Engine& e = E();
        // alive() is asked only when the engine's removal count has changed since the last look.
        // This test must come before begin and apply, because the object tweens hold plain
        // pointers to their target.
        if (e.objectsRemoved() != targetSeenAt_) {
            if (!e.alive(targetSerial)) {  // the target is gone: end quietly
                killed = true;
                return true;
            }
            targetSeenAt_ = e.objectsRemoved();
        }
    }
    // elapsed includes the delay: with delay 0.5 and duration 1, an elapsed of 0.75 gives t =
    // 0.25.
    elapsed += dt;
    if (elapsed < delay) return false;
    float t = elapsed - delay;
    // The start value is captured after the delay, not at creation, so changes made to the target
    // meanwhile are respected.
    if (!begun) {
        begun = true;
        begin();
        if (killed) return true;
    }
    // A zero duration would divide by zero; it goes straight to the end value instead. The min
    // makes a long frame land on the end rather than beyond it.
    float f = duration <= 0 ? 1.f : std::min(1.f, t / duration);
    apply(applyEase(ease, f));
    if (update) update();
    if (killed) return true;
    if (f >= 1.f) {
        // done is set before the callback, so code called from there already sees this tween as
        // finished.
        done = true;
        if (complete) complete();
        return true;
    }
    return false;
}

namespace {

// Tweens a Vec3 of an object's transform.
class VecTween : public Tween {
public:
    enum Field { Pos, Scale, Rot } field;
    uint8_t axes;  // bit 0 x, 1 y, 2 z
    GameObject* obj;
    Vec3 from, to;
    VecTween(GameObject* o, Field f, Vec3 target, uint8_t ax) : field(f), axes(ax), obj(o), to(target) {
        GP_ASSERT(o && "a move, scale or turn tween of no object");
        targetSerial = o->serial();
    }
    // The field is looked up on each use, after advance has found the object alive.
    Vec3& ref() { return field == Pos ? obj->t.pos : field == Scale ? obj->t.scale : obj->t.rot; }
    void begin() override { from = ref(); }
    void apply(float e) override {
        Vec3& v = ref();
        // Axes outside the mask are not written, so a moveX and a moveY can run on one object
        // together. Values are computed from the two ends rather than added up, so no rounding
        // error builds up.
        if (axes & 1) v.x = from.x + (to.x - from.x) * e;
        if (axes & 2) v.y = from.y + (to.y - from.y) * e;
        if (axes & 4) v.z = from.z + (to.z - from.z) * e;
    }
};

class FadeTween : public Tween {
public:
    GameObject* obj;
    float from = 1, to;
    FadeTween(GameObject* o, float target) : obj(o), to(target) { targetSerial = o->serial(); }
    void begin() override { from = obj->alpha; }
    void apply(float e) override { obj->alpha = from + (to - from) * e; }
};

// No target serial is set, so this runs until it completes or is killed, and whatever the getter
// and setter refer to must live that long.
class FloatTween : public Tween {
public:
    std::function<float()> get;
    std::function<void(float)> set;
    float from = 0, to;
    FloatTween(std::function<float()> g, std::function<void(float)> s, float t) : get(std::move(g)), set(std::move(s)), to(t) {}
    void begin() override { from = get(); }
    void apply(float e) override { set(from + (to - from) * e); }
};

class IntTween : public Tween {
public:
    std::function<int()> get;
    std::function<void(int)> set;
    int from = 0, to;
    IntTween(std::function<int()> g, std::function<void(int)> s, int t) : get(std::move(g)), set(std::move(s)), to(t) {}
    void begin() override { from = get(); }
    // Rounds to the nearest integer, halves away from zero: 0 to 10 at e = 0.25 gives 2.5, so 3.
    // Double keeps large values exact where float would lose units above 16777216.
    void apply(float e) override { set((int)std::lround((double)from + (double)(to - from) * e)); }
};

class CallTween : public Tween {
public:
    std::function<void()> fn;
    // Linear makes e reach 1 just when the time is up. A curve that passes 1 midway, such as
    // OutBack, would make the call early, so do not change the ease of a delayed call.
    explicit CallTween(std::function<void()> f) : fn(std::move(f)) { ease = Ease::Linear; }
    void apply(float e) override {
        if (e >= 1.f && fn) {
            // The function is moved out and cleared first, so it cannot run a second time, and its
            // captures are released once the call returns.
            auto f = std::move(fn);
            fn = nullptr;
            f();
        }
    }
};

}  // namespace

Sequence& Sequence::append(TweenPtr t) {
    float start = duration;
    lastStart = start;
    // The length is read now, so set the delay and duration before appending. Append 0.5 s, join
    // 0.3 s, append 0.2 s: the starts are 0, 0 and 0.5, the total 0.7.
    float len = t->delay + t->duration;
    items.push_back({start, t, nullptr});
    duration = std::max(duration, start + len);
    return *this;
}
Sequence& Sequence::join(TweenPtr t) {
    float len = t->delay + t->duration;
    items.push_back({lastStart, t, nullptr});
    duration = std::max(duration, lastStart + len);
    return *this;
}
Sequence& Sequence::appendInterval(float s) {
    duration += s;
    // A join after an interval starts at the end of the gap.
    lastStart = duration;
    return *this;
}
Sequence& Sequence::appendCallback(std::function<void()> f) {
    // A callback takes no time: whatever is appended or joined next starts at the same moment.
    items.push_back({duration, nullptr, std::move(f)});
    lastStart = duration;
    return *this;
}
void Sequence::advanceItems(float t) {
    for (auto& it : items) {
        if (t < it.start) continue;
        if (it.callback) {
            if (!it.fired) { it.fired = true; it.callback(); }
            continue;
        }
        if (it.tween && !it.tween->isDone()) {
            float local = t - it.start;
            // The item is brought up to the sequence's clock instead of being given the whole
            // frame: with start 0.5 and the sequence at 0.6, a fresh item steps by 0.1.
            float step = local - it.tween->elapsed;
            if (step > 0) it.tween->advance(step);
        }
    }
}

TweenPtr Tweens::add(TweenPtr t) {
    GP_ASSERT(t->duration >= 0 && "a tween or a delayed call with a negative (or NaN) duration");
    // New tweens wait in added_, so callbacks can create them while update walks list_, and the
    // caller can still set ease, delay and callbacks before the first step.
    added_.push_back(t);
    return t;
}

namespace {
// A move, scale or turn of the axes in `axes` (bits x 1, y 2, z 4) towards `to`.
TweenPtr vecTween(GameObject* o, VecTween::Field what, Vec3 to, int axes, float dur) {
    auto tw = std::make_shared<VecTween>(o, what, to, axes);
    tw->duration = dur;
    return tw;
}
}  // namespace

TweenPtr Tweens::move(GameObject* o, Vec3 to, float dur) { return add(vecTween(o, VecTween::Pos, to, 7, dur)); }
// The zeros are placeholders: mask 1 means only x is read from the target.
TweenPtr Tweens::moveX(GameObject* o, float x, float dur) { return add(vecTween(o, VecTween::Pos, {x, 0, 0}, 1, dur)); }
TweenPtr Tweens::moveY(GameObject* o, float y, float dur) { return add(vecTween(o, VecTween::Pos, {0, y, 0}, 2, dur)); }
TweenPtr Tweens::scale(GameObject* o, Vec3 to, float dur) { return add(vecTween(o, VecTween::Scale, to, 7, dur)); }
TweenPtr Tweens::scaleX(GameObject* o, float x, float dur) { return add(vecTween(o, VecTween::Scale, {x, 0, 0}, 1, dur)); }
TweenPtr Tweens::scaleY(GameObject* o, float y, float dur) { return add(vecTween(o, VecTween::Scale, {0, y, 0}, 2, dur)); }
TweenPtr Tweens::rotate(GameObject* o, Vec3 to, float dur) { return add(vecTween(o, VecTween::Rot, to, 7, dur)); }
TweenPtr Tweens::fade(GameObject* o, float alpha, float dur) {
    auto t = std::make_shared<FadeTween>(o, alpha);
    t->duration = dur;
    return add(t);
}
TweenPtr Tweens::to(std::function<float()> get, std::function<void(float)> set, float target, float dur) {
    auto t = std::make_shared<FloatTween>(std::move(get), std::move(set), target);
    t->duration = dur;
    return add(t);
}
TweenPtr Tweens::toInt(std::function<int()> get, std::function<void(int)> set, int target, float dur) {
    auto t = std::make_shared<IntTween>(std::move(get), std::move(set), target);
    t->duration = dur;
    return add(t);
}
TweenPtr Tweens::delayedCall(float seconds, std::function<void()> f) {
    GP_ASSERT(f && "delayedCall without a call");
    auto t = std::make_shared<CallTween>(std::move(f));
    // The wait is the tween's duration, not its delay, so the check in add covers it too.
    t->duration = seconds;
    return add(t);
}

// Fill it before the next update: an empty sequence completes on its first one, and a tween
// appended after it has joined the list would also be stepped from there.
SequencePtr Tweens::sequence() {
    auto s = std::make_shared<Sequence>();
    s->ease = Ease::Linear;
    added_.push_back(s);
    return s;
}

void Tweens::update(float dt) {
    // Tweens created during this frame join now and take their first step next frame.
    std::vector<TweenPtr> fresh;
    fresh.swap(added_);
    // Items owned by a sequence are advanced by it, not here. The sequences are picked out once
    // (the fresh ones joining the list below are among them already).
    if (!fresh.empty()) {
        std::vector<const Sequence*> seqs;
        for (const auto* tweens : {&fresh, &list_})
            for (auto& s : *tweens)
                if (const Sequence* seq = s->asSequence()) seqs.push_back(seq);
        for (auto& t : fresh) {
            bool owned = false;
            for (const Sequence* seq : seqs)
                for (auto& it : seq->items)
                    if (it.tween == t) owned = true;
            if (!owned) list_.push_back(t);
        }
    }
    updating_ = true;
    // The count includes the tweens that have just joined; those created by callbacks in the loop
    // are in added_ and wait for the next call.
    size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        auto t = list_[i];
        if (Sequence* seq = t->asSequence()) {
            // Killing a sequence stops its items as well, since nothing else steps them.
            if (seq->isDone()) continue;
            // Sequences do not go through Tween::advance, so their delay and update callback play
            // no part. Items are stepped before the completion check, so they reach the final time
            // first.
            seq->elapsed += dt;
            seq->advanceItems(seq->elapsed);
            if (seq->elapsed >= seq->duration) {
                seq->done = true;
                if (seq->complete) seq->complete();
            }
            continue;
        }
        t->advance(dt);
    }
    updating_ = false;
    // Finished tweens are removed only after the loop, which walks by index; the others keep their
    // starting order.
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](auto& t) { return t->isDone(); }), list_.end());
}

}  // namespace gp
