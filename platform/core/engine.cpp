// The frame loop, object lifecycle, tag index, step routines, delayed calls and destroys.
#include "platform/core/engine.h"
#include "platform/core/game_description.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/storage/assets.h"
#include "platform/core/binder.h"
#include "platform/core/audio.h"
#include "platform/storage/config.h"
#include "platform/core/device.h"
#include "platform/net/http.h"
#include "platform/core/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/tween.h"

namespace gp {

static Engine* g_engine = nullptr;

Engine& Engine::get() {
    if (!g_engine) throw std::logic_error("no engine");
    return *g_engine;
}

Engine::Engine() {
    static uint64_t engines = 0;
    generation_ = ++engines;
    g_engine = this;
    physics = std::make_unique<Physics>(*this);
    tweens = std::make_unique<Tweens>();
    input = std::make_unique<Input>(*this);
    device = std::make_unique<Device>();
    config = game().makeConfig ? game().makeConfig() : std::make_unique<Config>();
    http = std::make_unique<Http>();
    settings = std::make_unique<Settings>();
    audio = makeNullAudio();
}

Engine::~Engine() {
    clearScenes();
    for (auto& r : routines_)
        if (r->h) r->h.destroy();
    routines_.clear();
    tweens->clear();
    renderer.reset();
    physics.reset();
    if (g_engine == this) g_engine = nullptr;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Lemire's nearly divisionless method on the 64-bit generator, written out because each
    // standard library is free to draw std::uniform_int_distribution its own way: these are the
    // numbers GCC's libstdc++ draws, so a seed plays the same run in every build.
    uint64_t range = (uint64_t)((int64_t)hi - (int64_t)lo);
    __extension__ using Wide = unsigned __int128;
    Wide product = (Wide)gen_() * range;
    uint64_t low = (uint64_t)product;
    if (low < range) {
        uint64_t threshold = -range % range;
        while (low < threshold) {
            product = (Wide)gen_() * range;
            low = (uint64_t)product;
        }
    }
    return lo + (int)(uint64_t)(product >> 64);
}
float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    // Both ends included: draw on a grid that reaches hi exactly.
    uint64_t r = gen_() >> 11;  // 53 bits
    double f = (double)r / (double)((1ull << 53) - 1);
    return (float)(lo + (hi - lo) * f);
}

void Log::info(const std::string& s) {
    if (lines.size() < 20000) lines.push_back(s);
    if (!quiet && verbose) std::fprintf(stderr, "%s\n", s.c_str());
    if (sink) sink(s);
}
void Log::error(const std::string& s) {
    if (lines.size() < 20000) lines.push_back(s);
    if (!quiet) std::fprintf(stderr, "error: %s\n", s.c_str());
    if (sink) sink("error: " + s);
}

// ---------------- the frame ----------------

// The game pause: a paused frame takes no time (routines waiting on time, delayed calls and
// delayed destroys are not due), and phases 2 to 5 and 7 are left out, so physics, per-frame steps,
// routines, delayed calls and tweens all stand still. Input still reaches the objects (the pause
// overlay's buttons act there and may end the pause, in which case the rest of the frame runs with
// no time passed), network replies still arrive, the frame is drawn, and destroys and a scene
// change (the overlay's return to the title) still happen.
void Engine::frame(float dt) {
    if (paused_) dt = 0;
    clock.dt = dt;
    clock.time += dt;
    clock.frame++;
    advanceAsync();
    runPhases(FramePhase::Network);
}

void Engine::runPhases(FramePhase from) {
    const float dt = clock.dt;
    auto at = [&](FramePhase p) {
        if (p < from) return false;
        phase_ = p;
        return true;
    };
    if (at(FramePhase::Network)) http->poll();     // 0. network replies
    if (at(FramePhase::Input)) input->process();   // 1. input
    if (!paused_) {
        if (at(FramePhase::Physics)) physics->advance(dt);  // 2. fixed physics steps, contacts after each
        if (at(FramePhase::Updates)) runStartsAndUpdates(); // 3. Start, then Update
        if (at(FramePhase::Routines)) resumeRoutines(false); // 4. step routines, then delayed calls
        if (at(FramePhase::Invokes)) runInvokes();
        if (at(FramePhase::Tweens)) tweens->update(dt);      // 5. tweens and one-shot callbacks
    }
    if (at(FramePhase::Draw) && draw_ && renderer) {  // 6. drawing
        renderer->drawFrame(*this);
        if (afterDraw) afterDraw();
    }
    if (at(FramePhase::EndOfFrame) && !paused_) resumeRoutines(true);  // 7. end-of-frame routines
    if (at(FramePhase::Finish)) finishFrame();        // 8. deferred destroys, scene change
    phase_ = FramePhase::Between;
}

void Engine::finishFrameFrom(FramePhase from) { runPhases(from); }

void Engine::setPaused(bool on) {
    if (on == paused_) return;
    paused_ = on;
    if (audio) audio->holdMusic(on);
    if (renderer) renderer->invalidate();
    log.info(on ? "game paused" : "game resumed");
    if (onPauseChanged) onPauseChanged(on);
}

void Engine::runStartsAndUpdates() {
    // Every component of the active objects that has yet to start, or that has a per-frame step
    // (most engine components, pictures, labels and shapes, have none), in hierarchy order. The
    // walk is redone only when objects or components came, went, or were shown or hidden.
    if (updateListStructure_ != structure_) {
        updateList_.clear();
        // The scene loaded last first, then the others back to the first.
        for (auto s = scenes.rbegin(); s != scenes.rend(); ++s)
            for (auto& r : (*s)->roots) gatherSteps(r.get());
        updateListStructure_ = structure_;
    }
    // Steps that change the structure during the pass leave the list as it is until the next
    // pass. A component removed during the pass stays in memory until the end of the frame
    // (switched off); only a scene replaced during the pass frees the rest of the list, which
    // ends it.
    std::vector<Component*>& list = updateList_;
    uint64_t generation = sceneGeneration_;
    // Whether a component's object is shown is asked once for the run of its components in the
    // list (they lie together): only a show, hide, arrival or removal can change the answer,
    // and each of those counts in structure_.
    const GameObject* shownObj = nullptr;
    uint64_t shownStructure = 0;
    bool shown = false;
    auto usable = [&](Component* c) {
        if (!c->enabled) return false;
        if (c->gameObject != shownObj || structure_ != shownStructure) {
            shownObj = c->gameObject;
            shownStructure = structure_;
            shown = shownObj->activeInHierarchy();
        }
        return shown;
    };
    bool startedAny = false;
    for (size_t i = 0; i < list.size() && generation == sceneGeneration_; ++i)
        if (!list[i]->started_ && usable(list[i])) {
            list[i]->started_ = true;
            if (!list[i]->hasUpdate()) list[i]->gameObject->stepBitsKnown_ = false;
            startedAny = true;
            list[i]->Start();
        }
    for (size_t i = 0; i < list.size() && generation == sceneGeneration_; ++i)
        if (list[i]->started_ && list[i]->hasUpdate() && usable(list[i])) list[i]->Update();
    // Components that have started and have no step leave the kept list.
    if (startedAny && generation == sceneGeneration_ && updateListStructure_ == structure_)
        std::erase_if(updateList_, [](Component* c) { return c->started_ && !c->hasUpdate(); });
}

// Appends the components of o's shown subtree that have yet to start or step each frame, in
// hierarchy order. A subtree found to hold none is marked quiet and skipped by later walks
// until a component, a child or a shown object arrives in it (GameObject::stirUp).
void Engine::gatherSteps(GameObject* o) {
    if (!o->active_ || o->destroyed_ || o->quiet_) return;
    const size_t before = updateList_.size();
    const auto& comps = o->components_;
    if (!o->stepBitsKnown_ && comps.size() <= 64) {
        o->stepBits_ = 0;
        for (size_t i = 0; i < comps.size(); ++i)
            if (!comps[i]->started_ || comps[i]->hasUpdate()) o->stepBits_ |= uint64_t(1) << i;
        o->stepBitsKnown_ = true;
    }
    if (o->stepBitsKnown_) {
        for (uint64_t bits = o->stepBits_; bits; bits &= bits - 1)
            updateList_.push_back(comps[std::countr_zero(bits)].get());
    } else {
        for (auto& c : comps)
            if (!c->started_ || c->hasUpdate()) updateList_.push_back(c.get());
    }
    for (auto& c : o->children_) gatherSteps(c.get());
    if (updateList_.size() == before) o->quiet_ = true;
}

// ---------------- lifecycle ----------------

void Engine::registerObject(GameObject* o) {
    live_[o->serial_] = o;
    ++structure_;
}
void Engine::unregisterObject(GameObject* o) {
    live_.erase(o->serial_);
    ++objectsRemoved_;
    ++structure_;
}
void Engine::registerComponent(Component* c) {
    liveComponents_[c->serial_] = c;
    ++structure_;
}
void Engine::unregisterComponent(Component* c) {
    liveComponents_.erase(c->serial_);
    ++structure_;
}

Component* Engine::liveComponent(uint64_t serial) const {
    auto it = liveComponents_.find(serial);
    return it == liveComponents_.end() ? nullptr : it->second;
}
GameObject* Engine::liveObject(uint64_t serial) const {
    auto it = live_.find(serial);
    return it == live_.end() ? nullptr : it->second;
}

static void collectActive(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    out.push_back(o);
    for (auto& c : o->children()) collectActive(c.get(), out);
}

void Engine::onActivated(GameObject* root) {
    ++structure_;
    std::vector<GameObject*> objs;
    collectActive(root, objs);
    std::vector<uint64_t> serials;
    for (auto* o : objs) serials.push_back(o->serial_);
    // Tag index and physics first, so that Awake and OnEnable see a consistent world.
    for (auto* o : objs) {
        if (o->tagSlot < 0) {
            auto& v = tags_[o->tag_];
            o->tagSlot = (int)v.size();
            v.push_back(o);
        }
        physics->objectActivated(o);
    }
    for (size_t i = 0; i < objs.size(); ++i) {
        if (!live_.count(serials[i])) continue;
        GameObject* o = objs[i];
        if (!o->activeInHierarchy()) continue;
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        std::vector<uint64_t> cs;
        for (auto* c : comps) cs.push_back(c->serial_);
        for (size_t k = 0; k < comps.size(); ++k) {
            if (!liveComponents_.count(cs[k]) || !o->activeInHierarchy()) continue;
            Component* c = comps[k];
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (liveComponents_.count(cs[k]) && c->enabled && o->activeInHierarchy()) c->OnEnable();
        }
    }
}

static void removeFromTags(std::unordered_map<std::string, std::vector<GameObject*>>& tags, GameObject* o) {
    if (o->tagSlot < 0) return;
    auto& v = tags[o->tag()];
    int slot = o->tagSlot;
    if (slot < (int)v.size() && v[slot] == o) {
        v[slot] = v.back();
        v[slot]->tagSlot = slot;
        v.pop_back();
    }
    o->tagSlot = -1;
}

void Engine::onDeactivated(GameObject* root) {
    ++structure_;
    std::vector<GameObject*> objs;
    // The root itself is already marked inactive; walk its subtree as it was.
    objs.push_back(root);
    for (size_t i = 0; i < objs.size(); ++i)
        for (auto& c : objs[i]->children_)
            if (c->active_ && !c->destroyed_) objs.push_back(c.get());
    for (auto* o : objs) removeFromTags(tags_, o);
    for (auto* o : objs) {
        for (auto& c : o->components_) stopRoutines(c.get());
    }
    // Contacts end now: the other objects get their end reports.
    for (auto* o : objs) physics->objectDeactivated(o);
    for (auto* o : objs)
        for (auto& c : o->components_)
            if (c->awoken_ && c->enabled) c->OnDisable();
}

void Engine::onTagChanged(GameObject* o, const std::string& old) {
    if (o->tagSlot < 0) return;
    auto& v = tags_[old];
    int slot = o->tagSlot;
    if (slot < (int)v.size() && v[slot] == o) {
        v[slot] = v.back();
        v[slot]->tagSlot = slot;
        v.pop_back();
    }
    auto& nv = tags_[o->tag_];
    o->tagSlot = (int)nv.size();
    nv.push_back(o);
}

const std::vector<GameObject*>& Engine::FindGameObjectsWithTag(const std::string& tag) {
    return tags_[tag];
}

GameObject* Engine::FindWithTag(const std::string& tag) {
    auto& v = tags_[tag];
    return v.empty() ? nullptr : v.front();
}

GameObject* Engine::find(std::string_view path) const {
    for (auto& s : scenes)
        if (auto* o = s->find(path)) return o;
    return nullptr;
}

// ---------------- copies ----------------

namespace {
class RemapBinder : public Binder {
public:
    const std::unordered_map<const GameObject*, GameObject*>& map;
    explicit RemapBinder(const std::unordered_map<const GameObject*, GameObject*>& m) : map(m) {}
    GameObject* m(GameObject* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
    void value(const char*, int&) override {}
    void value(const char*, float&) override {}
    void value(const char*, bool&) override {}
    void value(const char*, std::string&) override {}
    void value(const char*, Vec2&) override {}
    void value(const char*, Vec3&) override {}
    void value(const char*, Color&) override {}
    void value(const char*, std::vector<int>&) override {}
    void value(const char*, std::vector<std::string>&) override {}
    void asset(const char*, SpriteRef&, bool) override {}
    void asset(const char*, FontRef&, bool) override {}
    void asset(const char*, AudioClip&, bool) override {}
    void asset(const char*, std::vector<SpriteRef>&, bool) override {}
    void asset(const char*, std::vector<AudioClip>&, bool) override {}
    void ref(const char*, GameObject*& v, bool) override { v = m(v); }
    void ref(const char*, std::vector<GameObject*>& v, bool) override {
        for (auto& o : v) o = m(o);
    }
    void events(const char*, std::vector<Binding>& v) override {
        for (auto& b : v) b.target = m(b.target);
    }
    void choice(const char*, int&, const std::vector<ChoiceName>&) override {}
    void componentRef(const char*, GameObject*& o, const char*, bool) override { o = m(o); }
    void componentRefs(const char*, std::vector<GameObject*>& v, const char*, bool) override {
        for (auto& o : v) o = m(o);
    }
};

std::unique_ptr<GameObject> cloneTree(const GameObject* src, std::unordered_map<const GameObject*, GameObject*>& map,
                                      std::vector<Component*>& comps) {
    auto o = std::make_unique<GameObject>(src->name);
    o->t = src->t;
    o->alpha = src->alpha;
    o->setTag(src->tag());
    if (!src->activeSelf()) o->SetActive(false);
    map[src] = o.get();
    for (auto& c : src->components()) {
        auto cc = c->clone();
        comps.push_back(cc.get());
        // addComponent would register and awake; the copy is not in a scene yet, so it only registers.
        o->addComponent(std::move(cc));
    }
    for (auto& ch : src->children()) o->addChild(cloneTree(ch.get(), map, comps));
    return o;
}

}  // namespace

struct SceneAccess {
    static void set(GameObject* o, Scene* s) {
        o->scene_ = s;
        for (auto& c : o->children_) set(c.get(), s);
    }
};

void placeInScene(GameObject* o, Scene* s) { SceneAccess::set(o, s); }

GameObject* Engine::Instantiate(const GameObject* tmpl, GameObject* parent) {
    if (!tmpl) throw std::logic_error("Instantiate: no template");
    std::unordered_map<const GameObject*, GameObject*> map;
    std::vector<Component*> comps;
    auto copy = cloneTree(tmpl, map, comps);
    RemapBinder rb(map);
    for (auto* c : comps) c->bind(rb);
    std::vector<GameObject*> all;
    for (auto& [from, to] : map) registerObject(to);
    GameObject* p = copy.get();
    if (parent) {
        parent->addChild(std::move(copy));
        SceneAccess::set(p, parent->scene());
    } else {
        Scene* s = activeScene();
        if (!s) throw std::logic_error("Instantiate: no scene");
        SceneAccess::set(p, s);
        s->roots.push_back(std::move(copy));
    }
    if (p->activeInHierarchy()) onActivated(p);
    return p;
}

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    GameObject empty(name);
    return Instantiate(&empty, parent);
}

void Engine::Destroy(GameObject* o, float delay) {
    GP_ASSERT(delay >= 0 && "Destroy with a negative (or NaN) delay");
    if (!o || o->destroyed_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({clock.time + delay, o->serial_});
        return;
    }
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    destroyQueue_.push_back(o);
}

void Engine::DestroyComponent(Component* c) {
    if (!c) return;
    GP_ASSERT(c->gameObject && "DestroyComponent of a component that is on no object");
    GP_ASSERT(liveComponents_.count(c->serial_) && "DestroyComponent of a component already destroyed");
    c->enabled = false;
    stopRoutines(c);
    unregisterComponent(c);
    auto& comps = c->gameObject->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // Freed at the end of the frame: the caller may still be inside one of its methods.
            graveyard_.push_back(std::move(*it));
            comps.erase(it);
            c->gameObject->stepBitsKnown_ = false;
            break;
        }
}

void Engine::destroyNow(GameObject* o) {
    if (o->destroyed_) return;
    if (o->activeInHierarchy()) {
        o->active_ = false;
        onDeactivated(o);
    }
    std::vector<GameObject*> all{o};
    for (size_t i = 0; i < all.size(); ++i)
        for (auto& c : all[i]->children_) all.push_back(c.get());
    for (auto* x : all) {
        x->destroyed_ = true;
        removeFromTags(tags_, x);
        physics->objectDestroyed(x);
        for (auto& c : x->components_) {
            stopRoutines(c.get());
            unregisterComponent(c.get());
        }
        unregisterObject(x);
    }
    if (o->parent_) {
        auto up = o->parent_->detachChild(o);
        up.reset();
    } else if (o->scene_) {
        auto& roots = o->scene_->roots;
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if (it->get() == o) { roots.erase(it); break; }
    }
}

void Engine::finishFrame() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].first <= clock.time + 1e-9) {
            if (auto* o = liveObject(delayedDestroys_[i].second)) Destroy(o);
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    while (!destroyQueue_.empty()) {
        auto q = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<uint64_t> serials;
        for (auto* o : q) serials.push_back(o->serial_);
        for (size_t i = 0; i < q.size(); ++i)
            if (live_.count(serials[i])) destroyNow(q[i]);
    }
    graveyard_.clear();
    // Finished or cancelled routines.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) {
                                       if (r->running) return false;
                                       if (r->cancelled || !r->h || r->h.done()) {
                                           if (r->h) r->h.destroy();
                                           return true;
                                       }
                                       return false;
                                   }),
                    routines_.end());
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        try {
            loadSceneNow(name);
        } catch (const std::exception& ex) {
            pendingSceneError = ex.what();
            log.error(pendingSceneError);
        }
    }
    if (async_ && async_->step >= async_->total && async_->allowSceneActivation && !async_->isDone) {
        auto a = async_;
        async_.reset();
        try {
            activateLoaded(std::move(a->loaded));
        } catch (const std::exception& ex) {
            pendingSceneError = ex.what();
            log.error(pendingSceneError);
        }
        a->progress = 1;
        a->isDone = true;
        warmups_ = std::move(a->warmups);
        warmupStep_ = 0;
        warmupFrom_ = clock.time + 0.2;
    }
}

// ---------------- routines ----------------

void Wait::await_suspend(Routine::Handle h) const noexcept {
    auto& st = h.promise().state;
    st.wake = WakeKind::Time;
    st.wakeTime = E().clock.time + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& st = h.promise().state;
    st.wake = WakeKind::NextFrame;
    st.wakeFrame = E().clock.frame;
}

void Engine::startRoutine(Component* owner, Routine r) {
    GP_ASSERT(owner && "StartCoroutine without a component to own the routine");
    GP_ASSERT(liveComponents_.count(owner->serial_) && "StartCoroutine on a component that was destroyed or never added to an object");
    auto e = std::make_unique<RoutineEntry>();
    e->owner = owner;
    e->ownerSerial = owner->serial_;
    e->h = r.release();
    RoutineEntry* p = e.get();
    routines_.push_back(std::move(e));
    // A component that is not active cannot run routines (as when its object is hidden).
    if (!owner->gameObject || !owner->gameObject->activeInHierarchy()) {
        p->cancelled = true;
        return;
    }
    resume(*p);
}

void Engine::resume(RoutineEntry& e) {
    if (e.cancelled || !e.h || e.h.done()) return;
    e.h.promise().state.wake = WakeKind::None;
    e.running = true;
    e.h.resume();
    e.running = false;
}

void Engine::stopRoutines(Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner && r->ownerSerial == owner->serial_) r->cancelled = true;
}

size_t Engine::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->cancelled && r->h && !r->h.done()) ++n;
    return n;
}

void Engine::resumeRoutines(bool endOfFrame) {
    // New routines started during this pass have already run their first step; the index loop
    // reaches them too, but they wait for a later frame, so they are not resumed twice.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.cancelled || e.running || !e.h || e.h.done()) continue;
        auto& st = e.h.promise().state;
        bool due = false;
        switch (st.wake) {
            case WakeKind::Time: due = !endOfFrame && clock.time + 1e-7 >= st.wakeTime; break;
            case WakeKind::NextFrame: due = !endOfFrame && clock.frame > st.wakeFrame; break;
            case WakeKind::EndOfFrame: due = endOfFrame; break;
            case WakeKind::None: break;
        }
        if (due) resume(e);
    }
}

void Engine::invoke(Component* owner, std::function<void(Component&)> fn, float seconds) {
    GP_ASSERT(owner && fn && "Invoke without a component or without a call");
    GP_ASSERT(liveComponents_.count(owner->serial_) && "Invoke on a component that was destroyed or never added to an object");
    GP_ASSERT(seconds >= 0 && "Invoke with a negative (or NaN) delay");
    invokes_.push_back({owner->serial_, std::move(fn), clock.time + seconds, ++invokeOrder_});
}

void Engine::runInvokes() {
    for (;;) {
        // Earliest due call first; equal times in the order they were made.
        size_t best = invokes_.size();
        for (size_t i = 0; i < invokes_.size(); ++i) {
            if (invokes_[i].at > clock.time + 1e-7) continue;
            if (best == invokes_.size() || invokes_[i].at < invokes_[best].at ||
                (invokes_[i].at == invokes_[best].at && invokes_[i].order < invokes_[best].order))
                best = i;
        }
        if (best == invokes_.size()) break;
        Invocation inv = std::move(invokes_[best]);
        invokes_.erase(invokes_.begin() + (long)best);
        if (Component* c = liveComponent(inv.ownerSerial)) inv.fn(*c);
    }
}

// ---------------- scenes ----------------

void Engine::keepAcrossLoads(GameObject* o) {
    GameObject* r = o->root();
    if (std::find(persistent_.begin(), persistent_.end(), r->serial_) == persistent_.end())
        persistent_.push_back(r->serial_);
}

void Engine::clearScenes() {
    ++sceneGeneration_;
    ++structure_;
    for (auto& s : scenes) {
        // Roots kept across loads move aside; the next scene takes them in.
        for (auto it = s->roots.begin(); it != s->roots.end();) {
            if (std::find(persistent_.begin(), persistent_.end(), (*it)->serial_) != persistent_.end()) {
                carried_.push_back(std::move(*it));
                it = s->roots.erase(it);
            } else {
                ++it;
            }
        }
        while (!s->roots.empty()) destroyNow(s->roots.back().get());
        for (auto& t : s->templates) {
            std::vector<GameObject*> all{t.get()};
            for (size_t i = 0; i < all.size(); ++i)
                for (auto& c : all[i]->children_) all.push_back(c.get());
            for (auto* x : all) {
                for (auto& c : x->components_) unregisterComponent(c.get());
                unregisterObject(x);
            }
        }
    }
    scenes.clear();
    invokes_.clear();
    delayedDestroys_.clear();
    destroyQueue_.clear();
    tweens->clear();
    input->focused = nullptr;
    setPaused(false);  // the pause belonged to the replaced scenes' run
}

Scene* Engine::loadSceneNow(const std::string& name) {
    auto loaded = loadSceneData(*this, name);
    return activateLoaded(std::move(loaded));
}

Scene* Engine::activateLoaded(std::shared_ptr<LoadedScene> loaded) {
    clearScenes();
    Scene* s = loaded->scene.get();
    scenes.push_back(std::move(loaded->scene));
    ++structure_;
    for (auto& c : carried_) {
        SceneAccess::set(c.get(), s);
        s->roots.insert(s->roots.begin(), std::move(c));
    }
    carried_.clear();
    for (auto& r : s->roots) SceneAccess::set(r.get(), s);
    std::vector<GameObject*> roots;
    for (auto& r : s->roots) roots.push_back(r.get());
    for (auto* r : roots)
        if (live_.count(r->serial_) && r->activeSelf() &&
            std::find(persistent_.begin(), persistent_.end(), r->serial_) == persistent_.end())
            onActivated(r);
    return s;
}

void Engine::loadScene(const std::string& name) {
    GP_ASSERT(!name.empty() && "loadScene of no scene name");
    pendingScene_ = name;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
    auto a = std::make_shared<AsyncLoad>();
    a->scene = name;
    a->allowSceneActivation = true;
    a->work.push_back([this, w = std::weak_ptr<AsyncLoad>(a), name] {
        auto self = w.lock();
        if (!self) return;
        self->loaded = loadSceneData(*this, name);
        // Preloading the scene's assets is the real work behind the progress bar.
        for (auto& job : preloadJobs(*this, *self->loaded)) self->work.push_back(std::move(job));
        self->warmups = warmupJobs(*this, *self->loaded);
        self->total = self->work.size();
    });
    a->total = 1;
    async_ = a;
    return a;
}

void Engine::advanceAsync() {
    if (!async_) {
        // After a switch, what the first screen did not need: once the first screen is up, a few
        // milliseconds of it a frame in a window (one asset a frame headless), so frames keep
        // their pace.
        if (warmups_.empty() || clock.time < warmupFrom_) return;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(6);
        do {
            if (warmupStep_ >= warmups_.size()) {
                warmups_.clear();
                warmupStep_ = 0;
                break;
            }
            warmups_[warmupStep_++]();
        } while (!headless && std::chrono::steady_clock::now() < until);
        return;
    }
    auto a = async_;
    // A slice of the preloading per frame, so the bar moves while the game stays responsive.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(12);
    do {
        if (a->step >= a->work.size()) break;
        try {
            a->work[a->step]();
        } catch (const std::exception& ex) {
            pendingSceneError = ex.what();
            log.error(pendingSceneError);
            async_.reset();
            return;
        }
        a->step++;
    } while (std::chrono::steady_clock::now() < until && !headless);
    float p = a->total ? (float)a->step / (float)a->total : 1.f;
    a->progress = a->allowSceneActivation ? std::min(p, 0.9f) : std::min(p * 0.9f, 0.9f);
    if (a->step >= a->total) a->progress = 0.9f;
}

}  // namespace gp
