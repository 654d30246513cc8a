// Pointer and text input, dispatched in the input phase of the frame.
#include "input.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "engine.h"
#include "ui.h"

namespace gp {

Vec2 Input::onGrid(Vec2 p) {
    return {std::round(p.x * kPointerGrid) / kPointerGrid, std::round(p.y * kPointerGrid) / kPointerGrid};
}

void Input::pointerDown(Vec2 p) { queue_.push_back({Event::Down, onGrid(p), {}}); }
void Input::pointerUp(Vec2 p) { queue_.push_back({Event::Up, onGrid(p), {}}); }
void Input::pointerMove(Vec2 p) { queue_.push_back({Event::Move, onGrid(p), {}}); }
void Input::wheel(float dy) { queue_.push_back({Event::Wheel, pos_, {}, 0, dy}); }
void Input::textInput(const std::string& s) { queue_.push_back({Event::Text, pos_, s}); }
void Input::textEditing(const std::string& s, int cursor) { queue_.push_back({Event::Edit, pos_, s, cursor}); }
void Input::keyBackspace() { queue_.push_back({Event::Back, pos_, {}}); }
void Input::keyEnter() { queue_.push_back({Event::Enter, pos_, {}}); }
void Input::keyEscape() { queue_.push_back({Event::Esc, pos_, {}}); }
void Input::keyPause() { queue_.push_back({Event::Pause, pos_, {}}); }
void Input::focusLost() { queue_.push_back({Event::FocusLost, pos_, {}}); }

void Input::tapAt(Vec2 p) {
    pointerMove(p);
    pointerDown(p);
    pointerUp(p);
}

void Input::tap(GameObject* o) {
    if (o) tapAt(o->worldPos());
}

namespace {

// What a component class means to a hit test. A hit test asks every object of the loaded scenes
// what it holds; telling the classes apart by exact type for each component of each object
// costs a name comparison per mismatch, so the answer is kept per class, found once per
// type_info (two type_infos of one class each get their own, equal, entry).
enum Role : uint8_t {
    kNone = 0,
    kButton = 1,
    kPressTarget = 2,
    kInputField = 4,
    kPointerEvents = 8,
    kImage = 16,
    kScrollView = 32,
    kHitFilter = 64,
};

uint8_t roleOf(const Component& c) {
    // The roles found so far, by type_info (one entry per component class, so the map stays as
    // small as the classes are few); a small table in front of them, one entry per slot of the
    // type_info's address, answers nearly every look-up.
    struct Slot {
        const std::type_info* ti = nullptr;
        uint8_t role = kNone;
    };
    static constexpr size_t kSlots = 64;
    static Slot recent[kSlots];
    static std::unordered_map<const std::type_info*, uint8_t> roles;
    const std::type_info& ti = typeid(c);
    Slot& slot = recent[(reinterpret_cast<uintptr_t>(&ti) >> 4) % kSlots];
    if (slot.ti == &ti) return slot.role;
    if (auto it = roles.find(&ti); it != roles.end()) {
        slot = {&ti, it->second};
        return it->second;
    }
    uint8_t r = kNone;
    if (ti == typeid(Button)) r = kButton;
    else if (ti == typeid(PressTarget)) r = kPressTarget;
    else if (ti == typeid(InputField)) r = kInputField;
    else if (ti == typeid(PointerEvents)) r = kPointerEvents;
    else if (ti == typeid(Image)) r = kImage;
    else if (ti == typeid(ScrollView)) r = kScrollView;
    if (dynamic_cast<const HitFilter*>(&c)) r |= kHitFilter;
    roles.emplace(&ti, r);
    slot = {&ti, r};
    return r;
}

// The first component of each role on an object, as get<T>() finds them (the classes are final:
// the exact type decides), and whether any component filters touches.
struct Roles {
    Button* button = nullptr;
    PressTarget* press = nullptr;
    InputField* field = nullptr;
    PointerEvents* events = nullptr;
    Image* image = nullptr;
    ScrollView* scroll = nullptr;
    bool filters = false;
};

Roles rolesOf(const GameObject* o) {
    Roles r;
    for (auto& c : o->components()) {
        uint8_t role = roleOf(*c);
        if (role == kNone) continue;
        Component* p = c.get();
        if (role & kButton) { if (!r.button) r.button = static_cast<Button*>(p); }
        else if (role & kPressTarget) { if (!r.press) r.press = static_cast<PressTarget*>(p); }
        else if (role & kInputField) { if (!r.field) r.field = static_cast<InputField*>(p); }
        else if (role & kPointerEvents) { if (!r.events) r.events = static_cast<PointerEvents*>(p); }
        else if (role & kImage) { if (!r.image) r.image = static_cast<Image*>(p); }
        else if (role & kScrollView) { if (!r.scroll) r.scroll = static_cast<ScrollView*>(p); }
        if (role & kHitFilter) r.filters = true;
    }
    return r;
}

// Asks the object's touch filters, if any; a filter may switch itself off while it answers.
bool filtersLetThrough(const GameObject* o, Vec2 p) {
    for (auto& c : o->components())
        if (auto* f = dynamic_cast<HitFilter*>(c.get()); f && c->enabled && !f->IsRaycastLocationValid(p))
            return false;
    return true;
}

// Input::contains with the object's roles already known.
bool containsWith(const GameObject* o, const Roles& roles, Vec2 p) {
    Affine m = o->worldMatrix();
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-8f) return false;
    Vec2 l = m.inverse().apply(p);
    auto through = [&] { return !roles.filters || filtersLetThrough(o, p); };
    if (const PressTarget* pt = roles.press; pt && pt->radius > 0)
        return l.x * l.x + l.y * l.y <= pt->radius * pt->radius && through();
    const auto& t = o->t;
    float x0 = -t.pivot.x * t.size.x, y0 = -t.pivot.y * t.size.y;
    return l.x >= x0 && l.x <= x0 + t.size.x && l.y >= y0 && l.y <= y0 + t.size.y && through();
}

bool takesPointer(const Roles& r) {
    if (r.button && r.button->enabled) return true;
    if (r.press && r.press->enabled) return true;
    if (r.field || r.events) return true;
    if (r.image && r.image->raycastTarget) return true;
    return false;
}

// The topmost object of o's subtree at p that takes the pointer. Later siblings lie above
// earlier ones and children above their parent, so the walk goes from the top down (last child
// first, the object itself after its children) and stops at the first hit. Only what lies at p
// above the hit is asked, touch filters included: a filter under the hit is never asked.
GameObject* hitWalk(GameObject* o, Vec2 p) {
    if (!o->activeSelf() || o->destroyed()) return nullptr;
    Roles roles = rolesOf(o);
    if (roles.scroll && !containsWith(o, roles, p)) return nullptr;  // clipped away
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (GameObject* hit = hitWalk(it->get(), p)) return hit;
    if (takesPointer(roles) && containsWith(o, roles, p)) return o;
    return nullptr;
}

}  // namespace

bool Input::contains(const GameObject* o, Vec2 p) { return containsWith(o, rolesOf(o), p); }

GameObject* Input::hitTest(Vec2 p) const {
    // Scenes loaded later and later roots lie above.
    for (auto s = engine_.scenes.rbegin(); s != engine_.scenes.rend(); ++s)
        for (auto r = (*s)->roots.rbegin(); r != (*s)->roots.rend(); ++r)
            if (GameObject* hit = hitWalk(r->get(), p)) return hit;
    return nullptr;
}

void Input::process() {
    auto q = std::move(queue_);
    queue_.clear();
    if (onFrameInput) onFrameInput(engine_.clock.dt, q);
    for (auto& ev : q) {
        switch (ev.kind) {
            case Event::Move: {
                pos_ = ev.p;
                GameObject* h = hitTest(ev.p);
                GameObject* prev = engine_.liveObject(hoverSerial_);
                if (h != prev) {
                    if (prev)
                        if (auto* pe = prev->get<PointerEvents>()) { pe->inside = false; invokeAll(pe->onLeave); }
                    hoverSerial_ = h ? h->serial() : 0;
                    if (h)
                        if (auto* pe = h->get<PointerEvents>()) { pe->inside = true; invokeAll(pe->onEnter); }
                }
                if (down_ && pressedOn_ && engine_.liveObject(pressedSerial_)) {
                    // Dragging inside a scroll view scrolls it.
                    for (GameObject* a = pressedOn_; a; a = a->parent())
                        if (auto* sv = a->get<ScrollView>()) { sv->ScrollBy(ev.p.y - dragFrom_.y); break; }
                }
                dragFrom_ = ev.p;
                break;
            }
            case Event::Down: {
                pos_ = ev.p;
                down_ = true;
                dragFrom_ = ev.p;
                GameObject* h = hitTest(ev.p);
                if (focused && (!h || h->get<InputField>() != focused)) focused->EndEdit();
                pressedOn_ = h;
                pressedSerial_ = h ? h->serial() : 0;
                if (h)
                    if (auto* pt = h->get<PressTarget>(); pt && pt->enabled) pt->Press();
                break;
            }
            case Event::Up: {
                pos_ = ev.p;
                down_ = false;
                GameObject* h = hitTest(ev.p);
                GameObject* pressed = engine_.liveObject(pressedSerial_);
                pressedOn_ = nullptr;
                if (h && h == pressed) {
                    if (auto* b = h->get<Button>(); b && b->enabled) b->Click();
                    if (auto* f = h->get<InputField>()) f->Focus();
                }
                break;
            }
            case Event::Wheel: {
                GameObject* h = hitTest(ev.p);
                for (GameObject* a = h; a; a = a->parent())
                    if (auto* sv = a->get<ScrollView>()) { sv->ScrollBy(-ev.f * 40); break; }
                break;
            }
            case Event::Text:
                if (focused) focused->TypeText(ev.s);
                break;
            case Event::Edit:
                if (focused) focused->SetComposition(ev.s, ev.i);
                break;
            case Event::Back:
                if (focused) focused->Backspace();
                break;
            case Event::Enter:
                if (focused) focused->EndEdit();
                break;
            case Event::Esc:
                if (focused) focused->EndEdit();
                else if (onKey) onKey(Key::Back);
                break;
            case Event::Pause:
                if (!focused && onKey) onKey(Key::Pause);
                break;
            case Event::FocusLost:
                if (onKey) onKey(Key::FocusLost);
                break;
        }
    }
}

}  // namespace gp
