// A component class's surface: the fields scene data sets and the methods scene data may call by
// name, declared once in one table. The table is the class's static member `kSurface`, defined in
// the class's .cpp file beside its methods:
//
//   // lamp.h
//   class Lamp final : public gp::ComponentT<Lamp> {
//   public:
//       static constexpr const char* kTypeName = "Lamp";
//       static const gp::Surface<Lamp> kSurface;
//       enum class Glow { Steady, Flicker };
//       gp::SpriteRef lit;                  // pictures and sounds are assets
//       gp::Image* shade = nullptr;         // a component reference
//       gp::GameObject* halo = nullptr;     // an object reference
//       gp::GameObject* switchObject = nullptr;
//       float brightness = 1;
//       Glow glow = Glow::Steady;
//       void setBrightness(float b) { brightness = b; }
//       gp::Routine flicker();
//   };
//   // lamp.cpp
//   const gp::Surface<Lamp> Lamp::kSurface{
//       gp::required("lit", &Lamp::lit),              // an asset or a reference that must be there
//       gp::optional("shade", &Lamp::shade),          // one that may be missing or null
//       gp::field("brightness", &Lamp::brightness),   // a plain value: the code's default stays
//       gp::requiredCarrying<gp::Button>("switch", &Lamp::switchObject),  // an object that must carry a Button
//       gp::optional("halo", &Lamp::halo),
//       gp::choice("glow", &Lamp::glow, {{"steady", Glow::Steady}, {"flicker", Glow::Flicker}}),  // an enum by name
//       gp::method("setBrightness", &Lamp::setBrightness),  // callable by name; the argument is deduced
//       gp::method("flicker", &Lamp::flicker),        // returns a Routine: started as one
//   };
//
// From that one table come: loading the fields from scene data (every value checked, see
// scene.h), remapping references when a template is copied, calling a method by name (button
// events and other bindings), the load-time check that a binding names a method the class has,
// and the class's registration by name for the scene data (done when the table is constructed,
// before main). Programs link the game's library whole, so no table of a class that only scene
// data names is left out; the engine's tables stand in files the engine itself uses (ui.cpp,
// physics.cpp, ...), and an engine class must too: a file holding nothing but a table would be
// left out of the engine's library.
//
// Member pointers may name a base class's members. A table may start with another class's table
// (`gp::including(Collider::kSurface)`) to take over its entries; that table must be defined
// earlier in the same file, as static tables in different files start in no fixed order.
// Component references (`Image* picture`) must name a class with a table; a reference is checked
// at load to point at an object that carries one.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/binder.h"
#include "platform/core/object.h"

namespace gp {

// What the registry knows of a class's surface without its type: the names scene data may use.
class SurfaceInfo {
public:
    virtual ~SurfaceInfo() = default;
    virtual bool hasMethod(std::string_view name) const = 0;
    // The method names, in table order (for messages).
    virtual std::string methodList() const = 0;
};

// Registers a class by name for the scene data: its factory and its surface (null for a class
// without a table, such as a test's own component with a hand-written bind()).
void registerComponentType(const std::string& name, std::function<std::unique_ptr<Component>()> make,
                           const SurfaceInfo* surface);
// The surface of the registered class `name`, or null.
const SurfaceInfo* surfaceOf(std::string_view name);

namespace surface_detail {

enum class Need { Value, Required, Optional };

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Elem = T; };

template <class T> constexpr bool isPlainValue =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Color> || std::is_same_v<T, std::vector<int>> ||
    std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<Binding>>;

template <class T> constexpr bool isAsset =
    std::is_same_v<T, SpriteRef> || std::is_same_v<T, FontRef> || std::is_same_v<T, AudioClip> ||
    std::is_same_v<T, std::vector<SpriteRef>> || std::is_same_v<T, std::vector<AudioClip>>;

template <class T> constexpr bool isComponentPtr =
    std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>;

template <class T> constexpr bool isReference = [] {
    if constexpr (std::is_same_v<T, GameObject*> || isComponentPtr<T>) return true;
    else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Elem;
        return std::is_same_v<E, GameObject*> || isComponentPtr<E>;
    } else return false;
}();

// Reads one field through the binder, as its type asks.
template <class T> void bindField(Binder& b, const char* name, T& v, Need need) {
    if constexpr (std::is_same_v<T, std::vector<Binding>>) {
        b.events(name, v);
    } else if constexpr (isPlainValue<T>) {
        b.value(name, v);
    } else if constexpr (isAsset<T>) {
        b.asset(name, v, need == Need::Required);
    } else if constexpr (std::is_same_v<T, GameObject*> || std::is_same_v<T, std::vector<GameObject*>>) {
        b.ref(name, v, need == Need::Required);
    } else {
        b.template ref(name, v, need == Need::Required);  // a component reference (or a list)
    }
}

// Turns a by-name argument into a method's parameter, by value (a `const std::string&`
// parameter binds to the returned text for the length of the call).
template <class P> std::remove_cvref_t<P> argAs(const Arg& a) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, int>) return argInt(a);
    else if constexpr (std::is_same_v<T, float>) return argFloat(a);
    else if constexpr (std::is_same_v<T, bool>) return argInt(a) != 0;
    else if constexpr (std::is_same_v<T, std::string>) return argText(a);
    else if constexpr (std::is_same_v<T, GameObject*>) return argObject(a);
    else static_assert(sizeof(T) == 0, "a method callable by name takes no argument, or an int, float, bool, string or GameObject*");
}

}  // namespace surface_detail

// One entry of a class's table (made by field/required/optional/choice/method/including below).
template <class C> struct SurfaceEntry {
    const char* name = nullptr;                          // null for an including() entry
    std::function<void(C&, Binder&)> bind;               // fields: read or remap
    std::function<void(C&, const Arg&)> call;            // methods: call with a by-name argument
    std::vector<SurfaceEntry<C>> included;               // including(): the other table's entries
};

// Declarations, each turned into the entry of the class C whose table holds it.
template <class B, class M> struct FieldDecl {
    const char* name;
    M B::*member;
    surface_detail::Need need;
    template <class C> SurfaceEntry<C> entry() const {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        auto m = member;
        auto n = name;
        auto nd = need;
        return {name, [m, n, nd](C& c, Binder& b) { surface_detail::bindField(b, n, static_cast<B&>(c).*m, nd); }, {}, {}};
    }
};
template <class B, class S, class M> struct NestedFieldDecl {
    const char* name;
    S B::*outer;
    M S::*inner;
    template <class C> SurfaceEntry<C> entry() const {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        auto o = outer;
        auto i = inner;
        auto n = name;
        return {name, [o, i, n](C& c, Binder& b) {
                    surface_detail::bindField(b, n, (static_cast<B&>(c).*o).*i, surface_detail::Need::Value);
                }, {}, {}};
    }
};
template <class B, class E> struct ChoiceDecl {
    const char* name;
    E B::*member;
    std::vector<ChoiceName> names;
    template <class C> SurfaceEntry<C> entry() const {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        auto m = member;
        auto n = name;
        auto list = names;
        return {name, [m, n, list](C& c, Binder& b) {
                    int v = static_cast<int>(static_cast<B&>(c).*m);
                    b.choice(n, v, list);
                    static_cast<B&>(c).*m = static_cast<E>(v);
                }, {}, {}};
    }
};
template <class B, class R, class... A> struct MethodDecl {
    const char* name;
    R (B::*fn)(A...);
    template <class C> SurfaceEntry<C> entry() const {
        static_assert(std::is_base_of_v<B, C>, "the method belongs to another class");
        static_assert(sizeof...(A) <= 1, "a method callable by name takes at most one argument");
        auto f = fn;
        return {name, {}, [f](C& c, const Arg& a) {
                    B& self = static_cast<B&>(c);
                    auto run = [&]() -> decltype(auto) {
                        if constexpr (sizeof...(A) == 0) return (self.*f)();
                        else return (self.*f)(surface_detail::argAs<A...>(a));
                    };
                    if constexpr (std::is_same_v<R, Routine>) c.StartCoroutine(run());
                    else run();
                }, {}};
    }
};
template <class T, class B> struct CarryingDecl {
    const char* name;
    GameObject* B::*member;
    surface_detail::Need need;
    template <class C> SurfaceEntry<C> entry() const {
        static_assert(std::is_base_of_v<B, C>, "the member belongs to another class");
        auto m = member;
        auto n = name;
        bool req = need == surface_detail::Need::Required;
        return {name, [m, n, req](C& c, Binder& b) { b.template refCarrying<T>(n, static_cast<B&>(c).*m, req); }, {}, {}};
    }
};
template <class F> struct CustomDecl {
    const char* name;
    F fn;
    template <class C> SurfaceEntry<C> entry() const {
        return {name, [f = fn](C& c, Binder& b) { f(c, b); }, {}, {}};
    }
};
template <class B> class Surface;
template <class B> struct IncludeDecl {
    const Surface<B>* other;
    template <class C> SurfaceEntry<C> entry() const;
};

// A plain value (number, flag, text, vector, colour, list of numbers or texts, event list): read
// when present, the code's default kept when not.
template <class B, class M> FieldDecl<B, M> field(const char* name, M B::*m) {
    static_assert(surface_detail::isPlainValue<M>, "field() is for plain values; use required() or optional() for assets and references");
    return {name, m, surface_detail::Need::Value};
}
// A plain value inside a member struct: field("borderLeft", &Image::borders, &SliceBorders::left).
template <class B, class S, class M> NestedFieldDecl<B, S, M> field(const char* name, S B::*outer, M S::*inner) {
    static_assert(surface_detail::isPlainValue<M>, "field() is for plain values");
    return {name, outer, inner};
}
// An asset or a reference that the scene data must give.
template <class B, class M> FieldDecl<B, M> required(const char* name, M B::*m) {
    static_assert(surface_detail::isAsset<M> || surface_detail::isReference<M>, "required() is for assets and references");
    return {name, m, surface_detail::Need::Required};
}
// An asset or a reference that may be missing or null.
template <class B, class M> FieldDecl<B, M> optional(const char* name, M B::*m) {
    static_assert(surface_detail::isAsset<M> || surface_detail::isReference<M>, "optional() is for assets and references");
    return {name, m, surface_detail::Need::Optional};
}
// An object reference that must carry a component of class T (the code keeps the object and
// looks the component up itself): requiredCarrying<Button>("switch", &Lamp::switchObject).
template <class T, class B> CarryingDecl<T, B> requiredCarrying(const char* name, GameObject* B::*m) {
    return {name, m, surface_detail::Need::Required};
}
template <class T, class B> CarryingDecl<T, B> optionalCarrying(const char* name, GameObject* B::*m) {
    return {name, m, surface_detail::Need::Optional};
}
// An enum read by name: a name not in the list fails the load, naming the field and the choices.
template <class B, class E> ChoiceDecl<B, E> choice(const char* name, E B::*m, std::initializer_list<std::pair<const char*, E>> names) {
    static_assert(std::is_enum_v<E>, "choice() is for enums");
    std::vector<ChoiceName> list;
    for (auto& [n, v] : names) list.push_back({n, static_cast<int>(v)});
    return {name, m, std::move(list)};
}
// A method callable by name from scene data (no argument, or one int, float, bool, string or
// GameObject*). One that returns a Routine is started as a step routine of the component.
template <class B, class R, class... A> MethodDecl<B, R, A...> method(const char* name, R (B::*fn)(A...)) {
    return {name, fn};
}
// A field whose reading is more than one value (`fn(C&, Binder&)` reads it through the binder):
// kept for shorthands the scene data already uses, such as an image's "border" for all four sides.
template <class F> CustomDecl<F> custom(const char* name, F fn) { return {name, std::move(fn)}; }
// An object reference the scene data gives that the class does not use: checked as optional()
// checks one, kept nowhere (the loader refuses a name the table lacks, and the data stays as
// players' files have it).
inline auto unusedReference(const char* name) {
    return custom(name, [name](auto&, Binder& b) {
        GameObject* none = nullptr;
        b.ref(name, none, false);
    });
}
// The entries of another class's table, for a class that extends it.
template <class B> IncludeDecl<B> including(const Surface<B>& other) { return {&other}; }

// The table itself. Constructing it registers C by name when C can be made (not abstract).
template <class C> class Surface final : public SurfaceInfo {
public:
    template <class... D> explicit Surface(const D&... decls) {
        (add(decls.template entry<C>()), ...);
        if constexpr (!std::is_abstract_v<C>)
            registerComponentType(C::kTypeName, [] { return std::make_unique<C>(); }, this);
    }
    // Reads (or remaps) every field of `c` in table order.
    void bind(C& c, Binder& b) const {
        for (auto& e : fields_) e.bind(c, b);
    }
    // Calls the method `name`; false when the class has none of that name.
    bool call(C& c, std::string_view name, const Arg& a) const {
        for (auto& e : methods_)
            if (name == e.name) {
                e.call(c, a);
                return true;
            }
        return false;
    }
    bool hasMethod(std::string_view name) const override {
        for (auto& e : methods_)
            if (name == e.name) return true;
        return false;
    }
    std::string methodList() const override {
        std::string s;
        for (auto& e : methods_) s += (s.empty() ? "" : ", ") + std::string(e.name);
        return s.empty() ? "none" : s;
    }
    const std::vector<SurfaceEntry<C>>& fields() const { return fields_; }
    const std::vector<SurfaceEntry<C>>& methods() const { return methods_; }

private:
    // Each name once among the fields and once among the methods: a second entry of a name
    // would never be reached (the first one read or called wins).
    void add(SurfaceEntry<C> e) {
        if (!e.included.empty() || (!e.bind && !e.call)) {
            for (auto& x : e.included) add(std::move(x));
        } else if (e.bind) {
            GP_ASSERT(!named(fields_, e.name) && "a surface table names the same field twice");
            fields_.push_back(std::move(e));
        } else {
            GP_ASSERT(!named(methods_, e.name) && "a surface table names the same method twice");
            methods_.push_back(std::move(e));
        }
    }
    static bool named(const std::vector<SurfaceEntry<C>>& list, const char* name) {
        for (auto& x : list)
            if (std::string_view(x.name) == name) return true;
        return false;
    }
    std::vector<SurfaceEntry<C>> fields_, methods_;
};

template <class B> template <class C> SurfaceEntry<C> IncludeDecl<B>::entry() const {
    static_assert(std::is_base_of_v<B, C>, "including() takes the table of a base class");
    // A table defined later in the file (or in another file) is still empty here: static tables
    // in different files start in no fixed order.
    GP_ASSERT((!other->fields().empty() || !other->methods().empty()) &&
              "including() a table that is not built yet (define it earlier in the same file)");
    SurfaceEntry<C> out;
    for (auto& f : other->fields()) out.included.push_back({f.name, [g = f.bind](C& c, Binder& b) { g(c, b); }, {}, {}});
    for (auto& m : other->methods()) out.included.push_back({m.name, {}, [g = m.call](C& c, const Arg& a) { g(c, a); }, {}});
    return out;
}

}  // namespace gp
