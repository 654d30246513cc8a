// Scene objects and components: the shapes the game code is written against.
//
// A GameObject has a name, a tag, an active flag, a parent with ordered children, a rectangle
// (local position, rotation in degrees, scale, size and pivot) and components. It is active in the
// hierarchy only when it and all its ancestors are active. Components get, in order: Awake (when
// their object first becomes active in the hierarchy; for a loaded scene every Awake runs before any
// Start), OnEnable/OnDisable (each time the object is shown or hidden), Start (before their first
// Update), Update (once a frame), contact begin/end (from the physics step) and taps (through
// bindings). See Engine::frame for the one frame order.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/contract.h"
#include "platform/core/math.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/routine.h"

namespace gp {

class Engine;
class GameObject;
class Component;
class Scene;
class Binder;

// Argument of a method called by name (button bindings, delayed calls).
using Arg = std::variant<std::monostate, int, float, std::string, GameObject*>;
int argInt(const Arg& a);
float argFloat(const Arg& a);
std::string argText(const Arg& a);
GameObject* argObject(const Arg& a);

// A method call bound in scene data: button presses, pointer enter/leave, text field events.
struct Binding {
    GameObject* target = nullptr;
    std::string component;  // class name of the component on target
    std::string method;
    Arg arg;
    void invoke() const;
};
void invokeAll(const std::vector<Binding>& list);

struct Transform {
    Vec3 pos{0, 0, 0};
    Vec3 rot{0, 0, 0};    // degrees; x and y turn the picture out of the screen plane
    Vec3 scale{1, 1, 1};
    Vec2 size{100, 100};  // canvas units
    Vec2 pivot{0.5f, 0.5f};
};

// Handles to assets, resolved by name through the asset cache (assets.h).
struct SpriteRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};
struct FontRef {
    std::string name;  // one of the fonts of the game's description (game_description.h)
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const FontRef&) const = default;
};
struct AudioClip {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

struct Contact {
    GameObject* other = nullptr;
    const std::string* otherTag = nullptr;
    const std::string& tag() const;
};

class Component {
public:
    GameObject* gameObject = nullptr;
    bool enabled = true;

    Component();
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual const char* typeName() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;
    // An address of the component's own class, one per class (ComponentT gives it: see
    // ClassKey), so that GameObject::get<T>() of a final class compares two addresses.
    virtual const void* classKey() const { return nullptr; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    // Whether the class has a per-frame step; started components without one are left out of
    // the frame's update pass. ComponentT works it out from the class itself.
    virtual bool hasUpdate() const { return true; }
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}

    // Fields by name, for scene data and for copying templates, and methods and step routines
    // callable by name (false for an unknown name). A class declares both once, in its table
    // (surface.h); ComponentT turns the table into these two.
    virtual void bind(Binder&) {}
    virtual bool call(std::string_view method, const Arg& arg);

    // Step routines owned by this component. The component must be on an object (added, not
    // destroyed); on a hidden object the routine is dropped without running, as hiding ends them.
    void StartCoroutine(Routine r);
    void StopAllCoroutines();
    // Calls one of this component's own methods after `seconds` of game time (in the frame's
    // delayed-call phase, see Engine::frame), unless the component is gone by then:
    // Invoke(&Door::close, 2.5f). C is the component's class or one of its bases; the component
    // must be on an object and `seconds` not negative.
    template <class C> void Invoke(void (C::*fn)(), float seconds) {
        static_assert(std::is_base_of_v<Component, C>);
        GP_ASSERT(dynamic_cast<C*>(this) && "Invoke names a method of another class than the component's own");
        invokeLater([fn](Component& c) { (static_cast<C&>(c).*fn)(); }, seconds);
    }

    Engine& engine() const;
    uint64_t serial() const { return serial_; }
    bool started() const { return started_; }

private:
    void invokeLater(std::function<void(Component&)> fn, float seconds);
    friend class Engine;
    friend class GameObject;
    uint64_t serial_ = 0;
    bool awoken_ = false;
    bool started_ = false;
};

// One address per component class D (&ClassKey<D>::key), the same in every file.
template <class D> struct ClassKey {
    static constexpr char key = 0;
};

// Base for concrete component classes: supplies the class name and the copy used by Instantiate.
template <class D, class Base = Component>
class ComponentT : public Base {
public:
    using ComponentClass = D;  // the class this ComponentT is the base of
    const char* typeName() const override { return D::kTypeName; }
    const void* classKey() const override { return &ClassKey<D>::key; }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<D>(static_cast<const D&>(*this));
    }
    // &D::Update names Component::Update exactly when neither D nor a base between overrides it.
    bool hasUpdate() const override { return !std::is_same_v<decltype(&D::Update), void (Component::*)()>; }
    // Fields and by-name methods come from the class's table, D::kSurface (surface.h).
    void bind(Binder& b) override {
        if constexpr (requires { D::kSurface; }) D::kSurface.bind(static_cast<D&>(*this), b);
        else Base::bind(b);
    }
    bool call(std::string_view m, const Arg& a) override {
        if constexpr (requires { D::kSurface; }) return D::kSurface.call(static_cast<D&>(*this), m, a);
        else return Base::call(m, a);
    }
};

class GameObject {
public:
    std::string name;
    Transform t;
    float alpha = 1;  // group opacity, multiplied down the tree when drawing

    GameObject(std::string name = {});
    ~GameObject();
    GameObject(const GameObject&) = delete;

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Show or hide. Hiding ends physics contacts (the others get the end report), stops the step
    // routines of its components and takes it (and its subtree) out of tag look-ups.
    void SetActive(bool on);

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* root();
    Scene* scene() const { return scene_; }
    bool destroyed() const { return destroyed_; }
    uint64_t serial() const { return serial_; }

    // Child by "a/b/c" path relative to this object.
    GameObject* find(std::string_view path);
    std::string path() const;

    // The first component that is a T. For a final class the class key decides, which spares
    // the hierarchy walk of a dynamic_cast (or a comparison of class names) on every other
    // component of the object.
    template <class T> T* get() const {
        if constexpr (std::is_final_v<T>) {
            static_assert(std::is_same_v<typename T::ComponentClass, T>, "a final component class derives from ComponentT<itself>");
            for (auto& c : components_)
                if (c->classKey() == &ClassKey<T>::key) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto p = dynamic_cast<T*>(c.get())) return p;
        }
        return nullptr;
    }
    template <class T> T* add() {
        auto c = std::make_unique<T>();
        T* p = c.get();
        addComponent(std::move(c));
        return p;
    }
    // Takes a new component that is on no object yet (a component belongs to one object, once).
    Component* addComponent(std::unique_ptr<Component> c);
    Component* getByName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // World transform of the object's local origin (pivot point).
    Affine localMatrix() const;
    Affine worldMatrix() const;
    Vec2 worldPos() const;
    void setWorldPos(Vec2 w);
    // Whole-number visual scale in world space (x and y axis lengths).
    Vec2 worldScale() const;

    // Takes an object that has no parent yet (detachChild first to move one).
    GameObject* addChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> detachChild(GameObject* child);

    // Engine bookkeeping, public for the physics and drawing layers.
    int tagSlot = -1;
    void* physics = nullptr;  // Body owned by the physics world

private:
    friend class Engine;
    friend class Scene;
    friend struct SceneAccess;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    uint64_t serial_ = 0;
    // localMatrix's sine and cosine of the turn t.rot.z == turnDeg_ (0 turn to begin with).
    mutable float turnDeg_ = 0, turnSin_ = 0, turnCos_ = 1;
    // For the engine's update pass: bit i is set when components_[i] has yet to start or has a
    // per-frame step, so the pass's list is gathered without visiting every component. Known
    // while stepBitsKnown_; adding, removing or starting a component clears that.
    uint64_t stepBits_ = 0;
    bool stepBitsKnown_ = false;
    // No component of this subtree had a place in the update pass at its last walk (inactive
    // parts count as none). Only a component, a child or a shown object arriving in the
    // subtree can change that: each calls stirUp, which clears it here and above.
    bool quiet_ = false;
    void stirUp() {
        for (GameObject* o = this; o; o = o->parent_) o->quiet_ = false;
    }
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A loaded scene: its root objects and the templates it copies from.
class Scene {
public:
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> templates;  // never active in the hierarchy
    GameObject* find(std::string_view path) const;       // "Root/Child/..." or "#Template/Child"
};

}  // namespace gp
