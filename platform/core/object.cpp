// GameObject and Component basics. Lifecycle bookkeeping lives in engine.cpp.
#include "platform/core/object.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace gp {

int argInt(const Arg& a) {
    if (auto p = std::get_if<int>(&a)) return *p;
    if (auto p = std::get_if<float>(&a)) return (int)*p;
    if (auto p = std::get_if<std::string>(&a)) return std::atoi(p->c_str());
    return 0;
}
std::string argText(const Arg& a) {
    if (auto p = std::get_if<std::string>(&a)) return *p;
    if (auto p = std::get_if<int>(&a)) return std::to_string(*p);
    if (auto p = std::get_if<float>(&a)) return std::to_string(*p);
    return {};
}
GameObject* argObject(const Arg& a) {
    if (auto p = std::get_if<GameObject*>(&a)) return *p;
    return nullptr;
}
float argFloat(const Arg& a) {
    if (auto p = std::get_if<float>(&a)) return *p;
    if (auto p = std::get_if<int>(&a)) return (float)*p;
    if (auto p = std::get_if<std::string>(&a)) return (float)std::atof(p->c_str());
    return 0;
}

void Binding::invoke() const {
    if (!target || target->destroyed()) return;
    Component* c = target->getByName(component);
    if (!c) {
        E().log.error("binding: no component " + component + " on " + target->path());
        return;
    }
    if (!c->call(method, arg)) E().log.error("binding: " + component + " has no method " + method);
}

void invokeAll(const std::vector<Binding>& list) {
    auto copy = list;  // a handler may change the list (or destroy its owner)
    for (auto& b : copy) b.invoke();
}

const std::string& Contact::tag() const {
    static const std::string none;
    return otherTag ? *otherTag : none;
}

// ---- Component ----

Component::Component() { serial_ = E().nextSerial(); }
Component::Component(const Component& o) : enabled(o.enabled) { serial_ = E().nextSerial(); }
Component::~Component() = default;

bool Component::call(std::string_view, const Arg&) { return false; }
void Component::StartCoroutine(Routine r) { E().startRoutine(this, std::move(r)); }
void Component::StopAllCoroutines() { E().stopRoutines(this); }
void Component::invokeLater(std::function<void(Component&)> fn, float seconds) { E().invoke(this, std::move(fn), seconds); }
Engine& Component::engine() const { return E(); }

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) { serial_ = E().nextSerial(); }
GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    E().onTagChanged(this, old);
}

bool GameObject::activeInHierarchy() const {
    if (!scene_) return false;  // templates and objects not yet placed in a scene
    const GameObject* o = this;
    for (; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on || destroyed_) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    bool inScene = scene_ != nullptr;
    active_ = on;
    if (on) stirUp();
    if (!inScene || !parentActive) return;
    if (on) E().onActivated(this);
    else E().onDeactivated(this);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

GameObject* GameObject::find(std::string_view path) {
    GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) { next = c.get(); break; }
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur;
}

std::string GameObject::path() const {
    std::string p = name;
    for (auto* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    GP_ASSERT(c && "addComponent of no component");
    GP_ASSERT(!c->gameObject && "addComponent of a component already on an object (a component belongs to one object)");
    GP_ASSERT(!destroyed_ && "addComponent on a destroyed object");
    c->gameObject = this;
    Component* p = c.get();
    components_.push_back(std::move(c));
    stepBitsKnown_ = false;
    stirUp();
    E().registerComponent(p);
    if (scene_ && activeInHierarchy()) {
        E().onActivated(this);  // awakes the new component only (others already awoken)
    }
    return p;
}

Component* GameObject::getByName(std::string_view typeName) const {
    for (auto& c : components_)
        if (typeName == c->typeName()) return c.get();
    return nullptr;
}

Affine GameObject::localMatrix() const {
    // Turning about x or y flattens the picture along the other axis (seen from the front).
    // Most objects are not turned at all: cos(±0) = 1 and sin(±0) = ±0 exactly, without the
    // library calls (the matrices of every frame's bodies, hit tests and drawing).
    float cx = t.rot.y == 0 ? 1.f : std::cos(t.rot.y * kPi / 180.f);
    float cy = t.rot.x == 0 ? 1.f : std::cos(t.rot.x * kPi / 180.f);
    float sx = t.scale.x * cx, sy = t.scale.y * cy;
    // The turn's sine and cosine are kept for the last angle seen: most turned objects keep
    // their angle from one matrix to the next (the same numbers, without the library calls).
    // (Compared bit for bit, so a turn of -0 keeps its own sign of zero.)
    if (std::bit_cast<uint32_t>(t.rot.z) != std::bit_cast<uint32_t>(turnDeg_)) {
        float a = t.rot.z * kPi / 180.f;
        turnCos_ = a == 0 ? 1.f : std::cos(a);
        turnSin_ = a == 0 ? a : std::sin(a);
        turnDeg_ = t.rot.z;
    }
    const float cs = turnCos_, sn = turnSin_;
    return {cs * sx, sn * sx, -sn * sy, cs * sy, t.pos.x, t.pos.y};
}

Affine GameObject::worldMatrix() const {
    Affine m = localMatrix();
    for (auto* o = parent_; o; o = o->parent_) m = o->localMatrix() * m;
    return m;
}

Vec2 GameObject::worldPos() const {
    // worldMatrix's translation without the rest of it: the position carried through each
    // matrix above in turn is the same sums in the same order, so the same numbers.
    Vec2 p{t.pos.x, t.pos.y};
    for (auto* o = parent_; o; o = o->parent_) p = o->localMatrix().apply(p);
    return p;
}

void GameObject::setWorldPos(Vec2 w) {
    Vec2 local = w;
    if (parent_) local = parent_->worldMatrix().inverse().apply(w);
    t.pos.x = local.x;
    t.pos.y = local.y;
}

Vec2 GameObject::worldScale() const {
    Affine m = worldMatrix();
    return {m.scaleX(), m.scaleY()};
}

GameObject* GameObject::addChild(std::unique_ptr<GameObject> child) {
    GP_ASSERT(child && "addChild of no object");
    GP_ASSERT(!child->parent_ && "addChild of an object that has a parent (detachChild it first)");
    GP_ASSERT(child.get() != this && "addChild of an object to itself");
    GameObject* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    stirUp();
    return c;
}

std::unique_ptr<GameObject> GameObject::detachChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    auto up = std::move(*it);
    children_.erase(it);
    up->parent_ = nullptr;
    return up;
}

GameObject* Scene::find(std::string_view path) const {
    bool tmpl = !path.empty() && path[0] == '#';
    if (tmpl) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    auto& list = tmpl ? templates : roots;
    for (auto& r : list)
        if (r->name == head) return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

}  // namespace gp
