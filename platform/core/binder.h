// Fields by name: a component class's table (surface.h) reads its fields through a Binder. The
// same table loads the component from scene data, checks its references, and remaps references
// when a template is copied.
#pragma once
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace gp {

// One name of an enum read by name (surface.h's choice()).
struct ChoiceName {
    const char* name;
    int value;
};

class Binder {
public:
    virtual ~Binder() = default;
    // Plain values: optional in scene data (the code's default stays).
    virtual void value(const char* name, int& v) = 0;
    virtual void value(const char* name, float& v) = 0;
    virtual void value(const char* name, bool& v) = 0;
    virtual void value(const char* name, std::string& v) = 0;
    virtual void value(const char* name, Vec2& v) = 0;
    virtual void value(const char* name, Vec3& v) = 0;
    virtual void value(const char* name, Color& v) = 0;
    virtual void value(const char* name, std::vector<int>& v) = 0;
    virtual void value(const char* name, std::vector<std::string>& v) = 0;
    // Assets: required unless `required` is false.
    virtual void asset(const char* name, SpriteRef& v, bool required = true) = 0;
    virtual void asset(const char* name, FontRef& v, bool required = true) = 0;
    virtual void asset(const char* name, AudioClip& v, bool required = true) = 0;
    virtual void asset(const char* name, std::vector<SpriteRef>& v, bool required = true) = 0;
    virtual void asset(const char* name, std::vector<AudioClip>& v, bool required = true) = 0;
    // References to scene objects (by path): required unless `required` is false.
    virtual void ref(const char* name, GameObject*& v, bool required = true) = 0;
    virtual void ref(const char* name, std::vector<GameObject*>& v, bool required = true) = 0;
    // Event bindings (method calls on components), always optional. Loading checks that each
    // names a method the target's class has.
    virtual void events(const char* name, std::vector<Binding>& v) = 0;
    // An enum by name, optional: `v` is the value of one of `names`; a name not in the list is a
    // scene error naming the field and the choices.
    virtual void choice(const char* name, int& v, const std::vector<ChoiceName>& names) = 0;

    // A reference to a component of class T on the object at the given path.
    template <class T>
    void ref(const char* name, T*& c, bool required = true) {
        GameObject* o = c ? c->gameObject : nullptr;
        componentRef(name, o, T::kTypeName, required);
        c = o ? o->template get<T>() : nullptr;
    }
    // A reference to an object that must carry a component of class T, for code that keeps the
    // object and looks the component up itself: loading fails when the object lacks one.
    template <class T>
    void refCarrying(const char* name, GameObject*& o, bool required = true) {
        componentRef(name, o, T::kTypeName, required);
    }
    template <class T>
    void ref(const char* name, std::vector<T*>& list, bool required = true) {
        std::vector<GameObject*> objs;
        for (auto* c : list) objs.push_back(c ? c->gameObject : nullptr);
        componentRefs(name, objs, T::kTypeName, required);
        list.clear();
        for (auto* o : objs) list.push_back(o ? o->template get<T>() : nullptr);
    }

protected:
    // `o` names the object that carries the component; the binder checks the class is there.
    virtual void componentRef(const char* name, GameObject*& o, const char* typeName, bool required) = 0;
    virtual void componentRefs(const char* name, std::vector<GameObject*>& o, const char* typeName,
                               bool required) = 0;
};

}  // namespace gp
