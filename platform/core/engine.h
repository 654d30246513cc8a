// The engine: one clock, one random generator, the loaded scenes and the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace gp {

class Physics;
class Tweens;
class Store;
class Assets;
class Audio;
class Renderer;
class Input;
class Device;
class Http;
class Window;
class Config;
struct Settings;
struct LoadedScene;

// A measured frame time is rounded to whole ticks of 1/kFrameTicksPerSecond s before the logic
// uses it, so replays store it as a small whole number (a tenth of a millisecond is well below
// what a frame's timing can tell).
constexpr int kFrameTicksPerSecond = 10000;
inline float frameTimeOfTicks(long long ticks) { return (float)((double)ticks / kFrameTicksPerSecond); }

// Game time. Headless runs use a fixed virtual step; the window uses the measured frame time.
struct Clock {
    double time = 0;      // seconds of game time at the start of this frame
    float dt = 0;         // duration of this frame
    uint64_t frame = 0;   // frames started so far
};

// The one random generator of the game, seedable from the command line (--seed).
class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) { gen_.seed(seed); }
    // Whole number in [lo, hi): the upper end excluded.
    int range(int lo, int hi);
    // Real number in [lo, hi]: both ends included.
    float range(float lo, float hi);
    std::mt19937_64& gen() { return gen_; }
private:
    std::mt19937_64 gen_;
};

// Debug log: stderr and the log file; tests read the kept lines.
class Log {
public:
    void info(const std::string& s);
    void error(const std::string& s);
    std::vector<std::string> lines;  // every line written since start (bounded)
    std::function<void(const std::string&)> sink;  // the log file, set by the app
    bool quiet = false;                             // tests: keep lines, do not print
    // Information lines reach the terminal (stderr) only when asked (--verbose); errors always
    // do, and the log file has everything.
    bool verbose = false;
};

class AsyncLoad {
public:
    float progress = 0;               // 0..1; at most 0.9 while activation is held
    bool allowSceneActivation = true;
    bool isDone = false;
    std::string scene;
    size_t step = 0;
    size_t total = 1;
    std::vector<std::function<void()>> work;  // preloading steps, one or more per frame
    std::vector<std::function<void()>> warmups;  // what the first screen does not show, for later
    std::shared_ptr<LoadedScene> loaded;
};

class Engine {
public:
    Engine();
    ~Engine();
    static Engine& get();  // the one engine of the process (tests make a fresh one each)

    Clock clock;
    Random random;
    Log log;
    bool headless = true;
    std::string assetDir;  // where assets/ lives
    std::string soundDir;  // generated sound files

    std::unique_ptr<Physics> physics;
    std::unique_ptr<Tweens> tweens;
    std::unique_ptr<Store> store;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Renderer> renderer;  // null when nothing draws
    std::unique_ptr<Input> input;
    std::unique_ptr<Device> device;
    std::unique_ptr<Config> config;
    std::unique_ptr<Http> http;  // requests to the online services
    std::unique_ptr<Settings> settings;  // the player's volumes, fullscreen and window place
    Window* window = nullptr;            // the desktop window, null headless (owned by the app)

    // ---- the frame ----
    // Runs one frame of `dt` seconds in the one frame order:
    //  0. network: transfers advance, finished requests reach their callbacks,
    //  1. input (pointer presses and releases reach their objects),
    //  2. fixed physics steps at 50 Hz, contacts dispatched after each step,
    //  3. Start of new components, then Update of every active component,
    //  4. step routines waiting on time or the next frame, then delayed calls (Invoke),
    //  5. tweens and the tweening library's delayed callbacks,
    //  6. drawing,
    //  7. step routines waiting for the end of the frame,
    //  8. deferred destroys, then a requested scene change.
    // While the game is paused (setPaused) only 0, 1, 6 and 8 run and the game clock stands
    // still (the frame's dt is 0): the pause overlay takes its presses and is drawn, and nothing
    // of the game below it moves.
    void frame(float dt);
    // The part of the frame running now, in frame order (Between outside a frame).
    enum class FramePhase { Network, Input, Physics, Updates, Routines, Invokes, Tweens, Draw, EndOfFrame, Finish, Between };
    FramePhase phase() const { return phase_; }
    // Runs the rest of the current frame from `from` on, without advancing the clock: a replay
    // starts its run between frames and then finishes the frame as the recorded run's did.
    void finishFrameFrom(FramePhase from);
    void setDrawEnabled(bool on) { draw_ = on; }
    bool drawEnabled() const { return draw_; }
    std::function<void()> afterDraw;  // screenshots of the finished frame
    // Replays: when set, the frame loop asks it for each frame's time (it also queues the
    // frame's recorded input) instead of measuring the clock, and runs no frame of its own
    // while the window is paused. The loop calls a copy, so the source may reset itself.
    std::function<float(Engine&)> frameSource;

    // ---- game pause ----
    // The one game pause: on, nothing of the game moves (physics, Start and Update, step
    // routines, delayed calls, tweens, the game clock) and the music holds; input, network
    // replies and drawing go on. Changed only here, and every change is reported to
    // onPauseChanged (tests listen there; replays note the pause frame by frame). Replacing the
    // loaded scenes ends it.
    void setPaused(bool on);
    bool paused() const { return paused_; }
    std::function<void(bool)> onPauseChanged;

    // The player asked to quit (the menu's Quit): the frame loop ends after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- scenes ----
    std::vector<std::unique_ptr<Scene>> scenes;
    // Loads a scene from assets/scenes/NAME.json now, replacing every loaded scene (all objects of
    // the old load are destroyed first). Throws SceneError on broken data.
    Scene* loadSceneNow(const std::string& name);
    // Replaces the loaded scenes at the end of this frame (`name` is not empty).
    void loadScene(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    void clearAll() { persistent_.clear(); clearScenes(); }
    // Keeps the root of `o` (and its subtree) alive when another scene is loaded.
    void keepAcrossLoads(GameObject* o);
    Scene* activateForTests(std::shared_ptr<LoadedScene> s) { return activateLoaded(std::move(s)); }
    Scene* activeScene() const { return scenes.empty() ? nullptr : scenes.back().get(); }
    std::string pendingSceneError;  // message of a scene change that failed

    // ---- objects ----
    GameObject* Instantiate(const GameObject* tmpl, GameObject* parent);
    // A new empty object under `parent`, or a new root of the active scene.
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    void Destroy(GameObject* obj, float delay = 0);
    void DestroyComponent(Component* c);
    // The shown objects that carry `tag`, in no set order. The list of a tag lives as long as the
    // engine: a reference to it stays valid and follows the tag's objects as they come and go.
    const std::vector<GameObject*>& FindGameObjectsWithTag(const std::string& tag);
    GameObject* FindWithTag(const std::string& tag);
    template <class T> T* FindObjectOfType() {
        for (auto& s : scenes)
            for (auto& r : s->roots)
                if (auto* c = findIn<T>(r.get())) return c;
        return nullptr;
    }
    GameObject* find(std::string_view path) const;  // in the loaded scenes
    bool alive(uint64_t serial) const { return live_.count(serial) != 0; }
    // How many objects have left the engine so far (serials are never given twice, so an object
    // alive at one count is alive while the count stays).
    uint64_t objectsRemoved() const { return objectsRemoved_; }
    Component* liveComponent(uint64_t serial) const;
    GameObject* liveObject(uint64_t serial) const;

    // ---- routines and delayed calls ----
    void startRoutine(Component* owner, Routine r);
    void stopRoutines(Component* owner);
    // Calls `fn` on `owner` after `seconds` of game time, in the delayed-call phase, unless the
    // owner is gone by then (Component::Invoke is the typed way in).
    void invoke(Component* owner, std::function<void(Component&)> fn, float seconds);
    size_t routineCount() const;

    // Internal hooks used by GameObject and Component.
    void onActivated(GameObject* o);
    void onDeactivated(GameObject* o);
    void onTagChanged(GameObject* o, const std::string& old);
    void registerObject(GameObject* o);
    void unregisterObject(GameObject* o);
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void runPendingAwakes();
    uint64_t nextSerial() { return ++serial_; }
    // Tells engines of one process apart (tests make one after another; each numbers its
    // objects and components from 1, so a serial alone does not say which engine it is from).
    uint64_t generation() const { return generation_; }

private:
    template <class T> static T* findIn(GameObject* o) {
        if (!o->activeInHierarchy()) return nullptr;
        if (auto* c = o->get<T>()) return c;
        for (auto& ch : o->children())
            if (auto* c = findIn<T>(ch.get())) return c;
        return nullptr;
    }
    struct RoutineEntry {
        Component* owner;
        uint64_t ownerSerial;
        Routine::Handle h;
        bool cancelled = false;
        bool running = false;
    };
    struct Invocation {
        uint64_t ownerSerial;
        std::function<void(Component&)> fn;
        double at;
        uint64_t order;
    };
    void resumeRoutines(bool endOfFrame);
    void resume(RoutineEntry& e);
    void runInvokes();
    void runStartsAndUpdates();
    void gatherSteps(GameObject* o);
    void finishFrame();
    void destroyNow(GameObject* o);
    void setActiveRecursive(GameObject* o, bool parentActive, bool on);
    void clearScenes();
    void advanceAsync();
    Scene* activateLoaded(std::shared_ptr<LoadedScene> loaded);

    void runPhases(FramePhase from);
    FramePhase phase_ = FramePhase::Between;
    bool draw_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    uint64_t serial_ = 0;
    uint64_t generation_ = 0;
    uint64_t objectsRemoved_ = 0;
    std::unordered_map<uint64_t, GameObject*> live_;
    std::unordered_map<uint64_t, Component*> liveComponents_;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updateList_;
    // Counts changes to what the update pass walks: objects and components made or destroyed,
    // shown or hidden, scenes replaced. The pass reuses its list while this stands still.
    uint64_t structure_ = 1;
    uint64_t updateListStructure_ = 0;
    std::vector<std::function<void()>> warmups_;  // preloading left for after a scene switch
    size_t warmupStep_ = 0;
    double warmupFrom_ = 0;  // game time from which the warm-up runs
    uint64_t sceneGeneration_ = 0;  // counts scene replacements, so a pass can tell its list is stale
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<Invocation> invokes_;
    uint64_t invokeOrder_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<uint64_t> persistent_;
    std::vector<std::unique_ptr<GameObject>> carried_;
    std::vector<std::unique_ptr<Component>> graveyard_;
    std::vector<std::pair<double, uint64_t>> delayedDestroys_;
    std::string pendingScene_;
    std::shared_ptr<AsyncLoad> async_;
    bool inAwakePass_ = false;
    friend struct RoutineAccess;
};

// Scene data or a scene change that cannot be loaded: the message names the object path and field.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline Engine& E() { return Engine::get(); }

}  // namespace gp
