// A reference to a component that outlives nothing: it holds the component's serial, and reads
// back as the component only while that component is alive (null once it is destroyed, like a
// Box2D id checked by its generation). Use it wherever a pointer would be kept past the current
// call: in a callback, a timer, a reply handler, a singleton's cache.
#pragma once
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/engine.h"

namespace gp {

template <class T> class Ref {
    static_assert(std::is_base_of_v<Component, T>, "Ref names a component class");

public:
    Ref() = default;
    // Made from a live component (on an object, not destroyed) or from null; implicit, like
    // the pointer.
    Ref(T* c) : serial_(c ? c->serial() : 0), engine_(c ? E().generation() : 0) {
        GP_ASSERT((!c || E().liveComponent(serial_) == c) && "a Ref made from a component that was destroyed or never added to an object");
    }

    // The component while it lives, else null; also null in another engine than the one it was
    // made in (serials are per engine: a test's next engine gives the same numbers to others).
    T* get() const {
        if (!serial_) return nullptr;
        Engine& e = E();
        if (e.generation() != engine_) return nullptr;
        Component* c = e.liveComponent(serial_);
        if (!c) return nullptr;
        if constexpr (std::is_final_v<T>) return c->classKey() == &ClassKey<T>::key ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }
    explicit operator bool() const { return get() != nullptr; }
    uint64_t serial() const { return serial_; }
    void reset() { serial_ = 0; }
    bool operator==(const Ref&) const = default;

private:
    uint64_t serial_ = 0;
    uint64_t engine_ = 0;  // Engine::generation() of the engine it was made in
};

}  // namespace gp
