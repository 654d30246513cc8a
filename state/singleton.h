// SingletonBehaviour: a component class that exists once in the loaded scene and is reached
// from everywhere through Instance. The instance is found lazily; surplus copies remove
// themselves when they are created.
#pragma once
#include <string>

#include "platform/binder.h"
#include "platform/engine.h"

namespace grimpaw {

template <class T>
class SingletonBehaviour : public gp::Component {
public:
    bool dontDestroyOnLoad = false;

    // The one instance of T, or null when the loaded scenes hold none (that is logged).
    static T* Instance() {
        gp::Engine& e = gp::E();
        if (instance_ && e.liveComponent(serial_) == instance_) return instance_;
        instance_ = e.FindObjectOfType<T>();
        serial_ = instance_ ? instance_->serial() : 0;
        if (!instance_) e.log.error(std::string(T::kTypeName) + " をアタッチしているSceneObjectはありません");
        return instance_;
    }

    // The creation check, run when the component is loaded with its scene.
    void Awake() override {
        T* inst = Instance();
        if (inst != static_cast<T*>(this)) {
            gp::E().DestroyComponent(this);
            gp::E().log.error(std::string(T::kTypeName) +
                              " は既に他のSceneObjectにアタッチされているため、コンポーネントを破棄しました. "
                              "アタッチされているSceneObjectは " +
                              (inst ? inst->gameObject->name : std::string()) + " です.");
            return;
        }
        if (dontDestroyOnLoad) gp::E().keepAcrossLoads(gameObject);
    }

    void bind(gp::Binder& b) override { b.value("dontDestroyOnLoad", dontDestroyOnLoad); }

private:
    static inline T* instance_ = nullptr;
    static inline uint64_t serial_ = 0;
};

}  // namespace grimpaw
