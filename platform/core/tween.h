// The tweening library: moves, scales and turns of objects over time with ease curves, sequences,
// count-ups of a value through a getter and a setter, and one-shot delayed callbacks.
//
// Tweens advance once a frame, in the order they were started, after the step routines. A tween
// on an object that has been destroyed ends quietly (no further steps, no completion callback).
// Durations are in seconds of the same clock the frame uses (in a window the game's clock stops
// while minimised, and so do tweens).
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace gp {

enum class Ease {
    Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart,
    InSine, OutSine, InOutSine, InExpo, OutExpo, InBack, OutBack, InOutBack,
    InElastic, OutElastic, InBounce, OutBounce
};
float applyEase(Ease e, float t);

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween& setEase(Ease e) { ease = e; return *this; }
    Tween& setDelay(float d) { delay = d; return *this; }
    Tween& onComplete(std::function<void()> f) { complete = std::move(f); return *this; }
    Tween& onUpdate(std::function<void()> f) { update = std::move(f); return *this; }
    // Ends it where it stands, without the completion callback.
    void kill() { killed = true; }
    bool isDone() const { return done || killed; }

    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;  // the library's default curve
    bool done = false;
    bool killed = false;
    bool begun = false;
    uint64_t targetSerial = 0;  // 0 = no target object
    std::function<void()> complete;
    std::function<void()> update;

    // Advances by dt; returns true when finished (completed or killed).
    bool advance(float dt);
    virtual void begin() {}
    virtual void apply(float eased) {}
    // This tween as a sequence, or null (the tween list asks every frame; cheaper than a cast).
    virtual Sequence* asSequence() { return nullptr; }

private:
    // Engine::objectsRemoved() when the target was last found alive: objects only ever leave,
    // so while nothing has left since, the target is still there.
    uint64_t targetSeenAt_ = ~uint64_t(0);
};
using TweenPtr = std::shared_ptr<Tween>;

class Sequence : public Tween {
public:
    // Appends after everything so far; join starts together with the last appended item.
    Sequence& append(TweenPtr t);
    Sequence& join(TweenPtr t);
    Sequence& appendInterval(float s);
    Sequence& appendCallback(std::function<void()> f);
    void begin() override {}
    void apply(float) override {}
    Sequence* asSequence() override { return this; }
    struct Item { float start; TweenPtr tween; std::function<void()> callback; bool fired = false; };
    std::vector<Item> items;
    float lastStart = 0;
    void advanceItems(float t);
};
using SequencePtr = std::shared_ptr<Sequence>;

class Tweens {
public:
    Tweens() = default;
    TweenPtr move(GameObject* o, Vec3 to, float dur);
    TweenPtr moveX(GameObject* o, float x, float dur);
    TweenPtr moveY(GameObject* o, float y, float dur);
    TweenPtr scale(GameObject* o, Vec3 to, float dur);
    TweenPtr scale(GameObject* o, float to, float dur) { return scale(o, Vec3{to, to, to}, dur); }
    TweenPtr scaleX(GameObject* o, float x, float dur);
    TweenPtr scaleY(GameObject* o, float y, float dur);
    TweenPtr rotate(GameObject* o, Vec3 to, float dur);
    TweenPtr fade(GameObject* o, float alpha, float dur);
    // Count-ups: the start value is read from the getter when the tween first advances.
    TweenPtr to(std::function<float()> get, std::function<void(float)> set, float target, float dur);
    TweenPtr toInt(std::function<int()> get, std::function<void(int)> set, int target, float dur);
    // One-shot callback after `seconds`; nothing cancels it except kill().
    TweenPtr delayedCall(float seconds, std::function<void()> f);
    SequencePtr sequence();

    // Tweens not yet started join the list at the end of this frame's tween phase.
    void update(float dt);
    size_t active() const { return list_.size() + added_.size(); }
    void clear() { list_.clear(); added_.clear(); }

private:
    TweenPtr add(TweenPtr t);
    std::vector<TweenPtr> list_;
    std::vector<TweenPtr> added_;
    bool updating_ = false;
};

// Calls `fn` on `self` after `seconds` of game time, on the tweening library's one-shot timer
// (the tween phase of the frame), unless `self` is gone by then. The timers outlive scene
// objects, which is why the check is needed; kill the returned tween to cancel the call.
//   callLater(this, 1.f, &Door::close);
//   callLater(this, 0.5f, [turn](Door& d) { if (d.turn == turn) d.close(); });
template <class C, class F>
    requires std::is_invocable_v<F&, C&>
TweenPtr callLater(C* self, float seconds, F fn) {
    Ref<C> ref(self);
    return E().tweens->delayedCall(seconds, [ref, fn]() mutable {
        if (C* c = ref.get()) fn(*c);
    });
}
template <class C, class B>
    requires std::is_base_of_v<B, C>
TweenPtr callLater(C* self, float seconds, void (B::*fn)()) {
    return callLater(self, seconds, [fn](C& c) { (c.*fn)(); });
}

}  // namespace gp
