// SingletonBehaviour: a component class that exists once in the loaded scene and is reached
// from everywhere through Instance. The instance is found lazily; surplus copies remove
// themselves when they are created.
//
// A singleton class's table starts with singletonFields(), the fields every singleton reads:
//   const gp::Surface<GameManager> GameManager::kSurface{singletonFields(), gp::required(...), ...};
#pragma once
#include <string>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/surface.h"

namespace grimpaw {

template <class T>
class SingletonBehaviour : public gp::Component {
public:
    bool dontDestroyOnLoad = false;  // scene data: the object is kept when another scene loads

    // The one instance of T, or null when the loaded scenes hold none (that is logged).
    static T* instance() {
        gp::Ref<T>& cached = cache();
        if (T* t = cached.get()) return t;
        gp::Engine& e = gp::E();
        T* found = e.FindObjectOfType<T>();
        cached = found;
        if (!found) e.log.error(std::string(T::kTypeName) + " をアタッチしているSceneObjectはありません");
        return found;
    }

    // The creation check, run when the component is loaded with its scene.
    void Awake() override {
        T* inst = instance();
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

    // The entries every singleton class's table starts with.
    static auto singletonFields() { return gp::field("dontDestroyOnLoad", &SingletonBehaviour::dontDestroyOnLoad); }

private:
    // The instance found last; it reads as null once that component is gone (a scene reload).
    static gp::Ref<T>& cache() {
        static gp::Ref<T> r;
        return r;
    }
};

}  // namespace grimpaw
