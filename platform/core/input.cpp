// Pointer and text input, dispatched in the input phase of the frame.
#include "platform/core/input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_description.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"

namespace gp {

Vec2 Input::onGrid(Vec2 p) {
    return {std::round(p.x * kPointerGrid) / kPointerGrid, std::round(p.y * kPointerGrid) / kPointerGrid};
}

// The pointer (a mouse, a finger, a test's tap) puts the keyboard's marks away.
void Input::pointerDown(Vec2 p) {
    keysInUse_ = false;
    lastQueued_ = onGrid(p);
    queue_.push_back({Event::Down, lastQueued_, {}});
}
void Input::pointerUp(Vec2 p) {
    lastQueued_ = onGrid(p);
    queue_.push_back({Event::Up, lastQueued_, {}});
}
void Input::pointerMove(Vec2 p) {
    keysInUse_ = false;
    lastQueued_ = onGrid(p);
    queue_.push_back({Event::Move, lastQueued_, {}});
}
// The wheel acts where the pointer is once the events queued before it have run.
void Input::wheel(float dy) { queue_.push_back({Event::Wheel, lastQueued_, {}, 0, dy}); }
void Input::textInput(const std::string& s) { queue_.push_back({Event::Text, pos_, s}); }
void Input::textEditing(const std::string& s, int cursor) { queue_.push_back({Event::Edit, pos_, s, cursor}); }
void Input::keyBackspace() { queue_.push_back({Event::Back, pos_, {}}); }
void Input::keyEnter() { queue_.push_back({Event::Enter, pos_, {}}); }
void Input::keyEscape() { queue_.push_back({Event::Esc, pos_, {}}); }
void Input::keyPause() { queue_.push_back({Event::Pause, pos_, {}}); }
void Input::focusLost() {
    // Keys let go while the window had no focus never say so: none is held any more.
    held_ = {};
    stick_ = {0, 0};
    if (tapDown_) {
        queue_.push_back({Event::Up, onGrid(cursor_), {}});
        tapDown_ = false;
    }
    queue_.push_back({Event::FocusLost, pos_, {}});
}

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
    kSlider = 128,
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
    else if (ti == typeid(Slider)) r = kSlider;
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
    Slider* slider = nullptr;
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
        else if (role & kSlider) { if (!r.slider) r.slider = static_cast<Slider*>(p); }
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

// As hitWalk, but a list (an enabled ScrollView) whose rectangle holds the point stops the walk
// too, under whatever lies above it: rows that take no pointer still belong to their list.
GameObject* scrollWalk(GameObject* o, Vec2 p) {
    if (!o->activeSelf() || o->destroyed()) return nullptr;
    Roles roles = rolesOf(o);
    if (roles.scroll && !containsWith(o, roles, p)) return nullptr;
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (GameObject* hit = scrollWalk(it->get(), p)) return hit;
    if ((takesPointer(roles) || (roles.scroll && roles.scroll->enabled)) && containsWith(o, roles, p)) return o;
    return nullptr;
}

ScrollView* enclosingList(const GameObject* o) {
    for (const GameObject* a = o; a; a = a->parent())
        if (auto* sv = a->get<ScrollView>(); sv && sv->enabled) return sv;
    return nullptr;
}

// The centre of an object's rectangle, in canvas units.
Vec2 rectCentre(const GameObject* o) {
    const auto& t = o->t;
    return o->worldMatrix().apply({(0.5f - t.pivot.x) * t.size.x, (0.5f - t.pivot.y) * t.size.y});
}

// The four corners of the rectangle grown by `grow` canvas units on each side.
std::array<Vec2, 4> rectCorners(const GameObject* o, float grow) {
    const auto& t = o->t;
    Affine m = o->worldMatrix();
    Vec2 s = o->worldScale();
    float gx = s.x > 1e-4f ? grow / s.x : grow, gy = s.y > 1e-4f ? grow / s.y : grow;
    float x0 = -t.pivot.x * t.size.x - gx, y0 = -t.pivot.y * t.size.y - gy;
    float x1 = x0 + t.size.x + 2 * gx, y1 = y0 + t.size.y + 2 * gy;
    return {m.apply({x0, y1}), m.apply({x1, y1}), m.apply({x1, y0}), m.apply({x0, y0})};
}

// A vertical distance in the canvas as the list's own units (its content moves in them).
float toListUnits(const ScrollView* sv, float dy) {
    Vec2 s = sv->gameObject->worldScale();
    return s.y > 1e-4f ? dy / s.y : dy;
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

ScrollView* Input::scrollViewAt(Vec2 p) const {
    for (auto s = engine_.scenes.rbegin(); s != engine_.scenes.rend(); ++s)
        for (auto r = (*s)->roots.rbegin(); r != (*s)->roots.rend(); ++r)
            if (GameObject* hit = scrollWalk(r->get(), p)) return enclosingList(hit);
    return nullptr;
}

// ---------------------------------------------------------------- controls

Controls Controls::load(const Store& s) {
    Controls c = defaults();
    std::string text = s.GetString("CONTROLS", "");
    if (text.empty()) return c;
    // "k0 k1 ... k6 b0 b1 ... b6": the keys, then the buttons.
    std::istringstream in(text);
    Controls read = c;
    for (int i = 0; i < 2 * kBoundActions; ++i) {
        long long v;
        if (!(in >> v) || v < -1 || v > INT32_MAX) return c;
        (i < kBoundActions ? read.keys[i] : read.buttons[i - kBoundActions]) = (int)v;
    }
    return read;
}

void Controls::save(Store& s) const {
    std::string text;
    for (int k : keys) text += std::to_string(k) + " ";
    for (int b : buttons) text += std::to_string(b) + " ";
    text.pop_back();
    s.SetString("CONTROLS", text);
    s.Flush();
}

int Controls::actionOfKey(int key) const {
    for (int i = 0; i < kBoundActions; ++i)
        if (keys[i] == key && key != -1) return i;
    return -1;
}

int Controls::actionOfButton(int button) const {
    for (int i = 0; i < kBoundActions; ++i)
        if (buttons[i] == button && button != -1) return i;
    return -1;
}

void Controls::setKey(int a, int key) {
    if (a < 0 || a >= kBoundActions) return;
    if (int other = actionOfKey(key); other >= 0 && other != a) keys[other] = keys[a];
    keys[a] = key;
}

void Controls::setButton(int a, int button) {
    if (a < 0 || a >= kBoundActions) return;
    if (int other = actionOfButton(button); other >= 0 && other != a) buttons[other] = buttons[a];
    buttons[a] = button;
}

// ---------------------------------------------------------------- keys and controllers

void Input::action(Action a, bool down, bool repeat) {
    if (a == Action::Back) {
        if (down && !repeat) keyEscape();
        return;
    }
    if (a == Action::Pause) {
        if (down && !repeat) keyPause();
        return;
    }
    nav_.push_back({a, down, repeat});
}

void Input::stick(float x, float y) { stick_ = {std::clamp(x, -1.f, 1.f), std::clamp(y, -1.f, 1.f)}; }

void Input::capture(int key, int button) {
    NavEvent ev{Action::Tap, true, false};
    ev.key = key;
    ev.button = button;
    ev.isCapture = true;
    nav_.push_back(ev);
}

void Input::discardQueued() {
    queue_.clear();
    nav_.clear();
    held_ = {};
    stick_ = {0, 0};
    stickDir_ = -1;
    tapDown_ = false;
    cursorMoving_ = false;
}

GameObject* Input::focusedControl() const { return engine_.liveObject(focusSerial_); }

namespace {
constexpr float kStickDead = 0.22f;      // stick travel that moves nothing
constexpr float kStickFocus = 0.6f;      // stick travel that moves the focus
constexpr float kCursorStart = 380;      // canvas units a second when a key goes down
constexpr float kCursorAccel = 1500;     // gained each second it is held
constexpr float kCursorMax = 1400;
constexpr float kSnapReach = 110;        // a stopped cursor snaps to a piece this near
constexpr float kListStep = 110;         // Up or Down on a focused list
constexpr float kRingGrow = 9;
}  // namespace

struct Input::Candidates {
    enum Kind { Button, Field, Slider, List };
    struct Control {
        GameObject* o;
        Vec2 centre;
        Kind kind;
    };
    std::vector<Control> controls;    // in reading order
    std::vector<GameObject*> pieces;  // pieces of play on show (reachable or not)
    const Control* find(const GameObject* o) const {
        for (auto& c : controls)
            if (c.o == o) return &c;
        return nullptr;
    }
};

// The controls a touch could reach now, and the pieces of play on show.
void Input::gather(Candidates& c) const {
    std::vector<std::pair<GameObject*, Candidates::Kind>> found;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->activeSelf() || o->destroyed()) return;
        Roles r = rolesOf(o);
        if (r.slider && r.press && r.press->enabled) found.push_back({o, Candidates::Slider});
        else if (r.press && r.press->enabled) c.pieces.push_back(o);
        else if (r.button && r.button->enabled && r.button->interactable) found.push_back({o, Candidates::Button});
        else if (r.field && r.field->enabled) found.push_back({o, Candidates::Field});
        if (r.scroll && r.scroll->enabled && r.scroll->maxScroll() > 0.5f) found.push_back({o, Candidates::List});
        for (auto& ch : o->children()) walk(ch.get());
    };
    for (auto& s : engine_.scenes)
        for (auto& root : s->roots) walk(root.get());
    for (auto& [o, kind] : found) {
        Vec2 centre = rectCentre(o);
        bool reachable;
        if (kind == Candidates::List) {
            reachable = scrollViewAt(centre) == o->get<ScrollView>();
        } else {
            reachable = hitTest(centre) == o;
            // A control of a list scrolled out of sight: the list can bring it back.
            if (!reachable)
                if (ScrollView* sv = enclosingList(o); sv && !contains(sv->gameObject, centre))
                    reachable = scrollViewAt(rectCentre(sv->gameObject)) == sv;
        }
        if (reachable) c.controls.push_back({o, centre, kind});
    }
    // Reading order: rows from the top, each from the left.
    std::stable_sort(c.controls.begin(), c.controls.end(), [](const auto& a, const auto& b) {
        if (std::fabs(a.centre.y - b.centre.y) > 24) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
}

void Input::tapPoint(Vec2 p) {
    Vec2 g = onGrid(p);
    queue_.push_back({Event::Move, g, {}});
    queue_.push_back({Event::Down, g, {}});
    queue_.push_back({Event::Up, g, {}});
    lastQueued_ = g;
}

// A slider steps by a press where its new value lies, so it moves as a touch there moves it. Its
// value is read from its knob when it has one (the knob is where its owner shows the value).
void Input::stepSlider(GameObject* o, int dir) {
    auto* sl = o ? o->get<Slider>() : nullptr;
    if (!sl) return;
    const auto& t = o->t;
    float w = std::max(1.f, t.size.x), x0 = -t.pivot.x * t.size.x;
    float v = sl->value;
    if (sl->knob) v = (sl->knob->t.pos.x - x0) / w;
    float step = sl->step > 0 ? sl->step : 0.05f;
    float nv = std::clamp(std::round(v / step + dir) * step, 0.f, 1.f);
    sl->value = nv;
    tapPoint(o->worldMatrix().apply({x0 + nv * w, (0.5f - t.pivot.y) * t.size.y}));
}

// The focused control grows as under the pointer (its enter and leave events), apart from the
// pointer's own hover: the pieces of play hear only of the pointer, whose moves are recorded.
void Input::setFocus(GameObject* o) {
    GameObject* prev = engine_.liveObject(focusSerial_);
    focusSerial_ = o ? o->serial() : 0;
    if (o == prev) return;
    uint64_t prevSerial = prev ? prev->serial() : 0, nextSerial = focusSerial_;
    after_.push_back([this, prevSerial, nextSerial] {
        GameObject* hovered = engine_.liveObject(hoverSerial_);
        if (GameObject* p = engine_.liveObject(prevSerial); p && p != hovered)
            if (auto* pe = p->get<PointerEvents>()) { pe->inside = false; invokeAll(pe->onLeave); }
        if (GameObject* n = engine_.liveObject(nextSerial); n && n != hovered)
            if (auto* pe = n->get<PointerEvents>()) { pe->inside = true; invokeAll(pe->onEnter); }
    });
}

void Input::moveFocus(Candidates& c, Action a) {
    if (c.controls.empty()) return;
    const Candidates::Control* f = c.find(focusedControl());
    if (!f) {
        setFocus(c.controls.front().o);
        return;
    }
    if (a == Action::Next || a == Action::Previous) {
        size_t i = (size_t)(f - c.controls.data()), n = c.controls.size();
        setFocus(c.controls[(a == Action::Next ? i + 1 : i + n - 1) % n].o);
        return;
    }
    Vec2 d = a == Action::Up ? Vec2{0, 1} : a == Action::Down ? Vec2{0, -1} : a == Action::Left ? Vec2{-1, 0} : Vec2{1, 0};
    // The nearest control that way, straying sideways counting three times.
    const Candidates::Control* best = nullptr;
    float bestScore = 1e30f;
    for (auto& k : c.controls) {
        if (k.o == f->o) continue;
        Vec2 v{k.centre.x - f->centre.x, k.centre.y - f->centre.y};
        float along = v.x * d.x + v.y * d.y;
        if (along <= 4) continue;
        float across = std::fabs(v.x * d.y - v.y * d.x);
        float score = along + 3 * across;
        if (score < bestScore) bestScore = score, best = &k;
    }
    if (best) setFocus(best->o);
}

void Input::scrollFocused(Candidates& c, Action a) {
    GameObject* f = focusedControl();
    ScrollView* sv = f ? enclosingList(f) : nullptr;
    if (!sv)
        for (auto& k : c.controls)
            if (k.kind == Candidates::List) { sv = k.o->get<ScrollView>(); break; }
    if (!sv) return;
    uint64_t list = sv->gameObject->serial();
    after_.push_back([this, list, a] {
        GameObject* o = engine_.liveObject(list);
        auto* sv = o ? o->get<ScrollView>() : nullptr;
        if (!sv) return;
        float page = std::max(1.f, o->t.size.y * 0.85f);
        switch (a) {
            case Action::PageUp: sv->ScrollBy(-page); break;
            case Action::PageDown: sv->ScrollBy(page); break;
            case Action::Home: sv->ScrollTo(0); break;
            case Action::End: sv->ScrollTo(sv->maxScroll()); break;
            default: break;
        }
    });
}

void Input::hideMarks() {
    ringShown_ = false;
    cursorShown_ = false;
}

void Input::focusMode(Candidates& c, const std::vector<NavEvent>& evs) {
    cursorShown_ = false;
    for (auto& ev : evs) {
        if (!ev.down) continue;
        bool paging = ev.a == Action::PageUp || ev.a == Action::PageDown || ev.a == Action::Home || ev.a == Action::End;
        const Candidates::Control* f = c.find(focusedControl());
        if (!f && !paging) {
            // The first key shows where the focus is; it does not act yet.
            moveFocus(c, Action::Next);
            continue;
        }
        if (paging) {
            scrollFocused(c, ev.a);
            continue;
        }
        switch (ev.a) {
            case Action::Left:
            case Action::Right:
                if (f->kind == Candidates::Slider) stepSlider(f->o, ev.a == Action::Right ? 1 : -1);
                else moveFocus(c, ev.a);
                break;
            case Action::Up:
            case Action::Down:
                if (f->kind == Candidates::List) {
                    auto* sv = f->o->get<ScrollView>();
                    bool down = ev.a == Action::Down;
                    if (down ? sv->scroll < sv->maxScroll() : sv->scroll > 0) {  // at its end the focus moves on
                        uint64_t list = f->o->serial();
                        after_.push_back([this, list, down] {
                            if (GameObject* o = engine_.liveObject(list))
                                if (auto* v = o->get<ScrollView>()) v->ScrollBy(down ? kListStep : -kListStep);
                        });
                        break;
                    }
                }
                moveFocus(c, ev.a);
                break;
            case Action::Next:
            case Action::Previous:
                moveFocus(c, ev.a);
                break;
            case Action::Tap:
                if (!ev.repeat && (f->kind == Candidates::Button || f->kind == Candidates::Field)) tapPoint(f->centre);
                break;
            default:
                break;
        }
    }
    if (!c.find(focusedControl()) && !c.controls.empty()) setFocus(c.controls.front().o);
    ringPending_ = true;  // drawn once the frame's input is recorded (showRing)
}

// The ring around the focused control, which is first scrolled into sight if it lies in a list.
void Input::showRing() {
    ringPending_ = false;
    GameObject* f = focusedControl();
    if (!f || !f->activeInHierarchy()) {
        ringShown_ = false;
        return;
    }
    if (ScrollView* sv = enclosingList(f); sv && !f->get<ScrollView>()) {
        auto corners = rectCorners(f, 0);
        auto view = rectCorners(sv->gameObject, 0);
        float top = std::max(corners[0].y, corners[1].y), bottom = std::min(corners[2].y, corners[3].y);
        float viewTop = std::max(view[0].y, view[1].y), viewBottom = std::min(view[2].y, view[3].y);
        if (top > viewTop) sv->ScrollBy(-toListUnits(sv, top - viewTop));
        else if (bottom < viewBottom) sv->ScrollBy(toListUnits(sv, viewBottom - bottom));
    }
    ring_ = rectCorners(f, kRingGrow);
    // A control that fills the screen (a tap anywhere) needs no ring.
    Vec2 s = f->worldScale();
    const Vec2 canvas = game().canvas;
    bool wholeScreen = f->t.size.x * s.x >= canvas.x * 0.9f && f->t.size.y * s.y >= canvas.y * 0.9f;
    ringShown_ = !wholeScreen;
}

void Input::cursorMode(Candidates& c, const std::vector<NavEvent>& evs) {
    ringShown_ = false;
    for (auto& ev : evs) {
        if (ev.a != Action::Tap || ev.repeat) continue;
        if (ev.down && !tapDown_) {
            Vec2 g = onGrid(cursor_);
            if (g.x != pos_.x || g.y != pos_.y) queue_.push_back({Event::Move, g, {}});
            queue_.push_back({Event::Down, g, {}});
            lastQueued_ = g;
            tapDown_ = true;
        }
    }
    Vec2 dir{0, 0};
    float push = 1;
    if (held_[0]) dir.y += 1;
    if (held_[1]) dir.y -= 1;
    if (held_[2]) dir.x -= 1;
    if (held_[3]) dir.x += 1;
    float len = std::sqrt(stick_.x * stick_.x + stick_.y * stick_.y);
    if (dir.x == 0 && dir.y == 0 && len > kStickDead) {
        dir = {stick_.x / len, -stick_.y / len};
        push = std::min(1.f, (len - kStickDead) / (1 - kStickDead));
    } else if (dir.x != 0 || dir.y != 0) {
        float l = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        dir = {dir.x / l, dir.y / l};
    }
    float dt = engine_.clock.dt;
    if (dir.x != 0 || dir.y != 0) {
        heldFor_ += dt;
        float speed = std::min(kCursorMax, kCursorStart + kCursorAccel * heldFor_) * push;
        const Vec2 canvas = game().canvas;
        cursor_.x = std::clamp(cursor_.x + dir.x * speed * dt, -canvas.x / 2, canvas.x / 2);
        cursor_.y = std::clamp(cursor_.y + dir.y * speed * dt, -canvas.y / 2, canvas.y / 2);
        cursorMoving_ = true;
    } else if (cursorMoving_) {
        // Stopped: onto the nearest piece of play within reach, whichever it is, but not back
        // onto the one it moved away from (a short step off a cat reaches its neighbour).
        cursorMoving_ = false;
        heldFor_ = 0;
        uint64_t left = snappedOn_;
        snappedOn_ = 0;
        std::vector<std::pair<float, GameObject*>> near;
        for (GameObject* p : c.pieces) {
            if (p->serial() == left) continue;
            Vec2 q = rectCentre(p);
            float d = std::hypot(q.x - cursor_.x, q.y - cursor_.y);
            if (d <= kSnapReach) near.push_back({d, p});
        }
        std::sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [d, p] : near) {
            Vec2 q = rectCentre(p);
            if (hitTest(q) != p) continue;
            cursor_ = q;
            snappedOn_ = p->serial();
            break;
        }
    }
    Vec2 g = onGrid(cursor_);
    if (g.x != lastQueued_.x || g.y != lastQueued_.y) {
        queue_.push_back({Event::Move, g, {}});
        lastQueued_ = g;
    }
    for (auto& ev : evs)
        if (ev.a == Action::Tap && !ev.down && tapDown_) {
            queue_.push_back({Event::Up, g, {}});
            tapDown_ = false;
        }
    cursorShown_ = true;
}

// The input phase's first step: the keys and the stick since the last frame become focus moves
// and the pointer events they stand for, queued before the frame's events run (and are recorded).
void Input::stepKeys() {
    std::vector<NavEvent> evs = std::move(nav_);
    nav_.clear();
    std::vector<NavEvent> acts;
    for (auto& ev : evs) {
        if (ev.isCapture) {
            if (onCapture) {
                auto cb = std::move(onCapture);
                onCapture = nullptr;
                cb(ev.key, ev.button);
            }
            continue;
        }
        int dirIndex = ev.a == Action::Up ? 0 : ev.a == Action::Down ? 1 : ev.a == Action::Left ? 2 : ev.a == Action::Right ? 3 : -1;
        if (dirIndex >= 0 && !ev.repeat) held_[dirIndex] = ev.down;
        acts.push_back(ev);
    }
    // The stick, for the focus: a push past the middle is a step, held it repeats.
    float dt = engine_.clock.dt;
    int dir = -1;
    if (std::fabs(stick_.x) >= kStickFocus || std::fabs(stick_.y) >= kStickFocus)
        dir = std::fabs(stick_.x) > std::fabs(stick_.y) ? (stick_.x > 0 ? 3 : 2) : (stick_.y > 0 ? 1 : 0);
    // A stick that moved out of its middle (not one resting a little off it) takes over from the pointer.
    bool stickMoved = std::hypot(stick_.x, stick_.y) > kStickDead &&
                      (stick_.x != lastStick_.x || stick_.y != lastStick_.y || keysInUse_);
    lastStick_ = stick_;
    const Action dirs[4] = {Action::Up, Action::Down, Action::Left, Action::Right};
    if (dir != stickDir_) {
        stickDir_ = dir;
        stickRepeat_ = 0.4f;
        if (dir >= 0) acts.push_back({dirs[dir], true, false});
    } else if (dir >= 0 && (stickRepeat_ -= dt) <= 0) {
        stickRepeat_ = 0.16f;
        acts.push_back({dirs[dir], true, true});
    }
    bool wasInUse = keysInUse_;
    if (!acts.empty() || stickMoved || tapDown_) keysInUse_ = true;
    if (!keysInUse_) {
        hideMarks();
        return;
    }
    if (!wasInUse) {
        cursor_ = pos_;  // the cursor starts where the pointer was
        focusSerial_ = 0;
    }
    if (focused) {  // typing in a text field: the keys are the field's
        hideMarks();
        for (auto& ev : acts)
            if (ev.down && (ev.a == Action::Next || ev.a == Action::Previous)) focused->EndEdit();
        return;
    }
    Candidates c;
    gather(c);
    bool play = c.controls.empty();
    for (GameObject* p : c.pieces)
        if (!play && hitTest(rectCentre(p)) == p) play = true;
    if (play) {
        // Directions the stick gives the focus are not cursor moves.
        std::vector<NavEvent> keys;
        for (auto& ev : acts)
            if (!ev.repeat) keys.push_back(ev);
        cursorMode(c, keys);
    } else {
        if (tapDown_) {  // a press held from the cursor ends where it is
            queue_.push_back({Event::Up, onGrid(cursor_), {}});
            tapDown_ = false;
        }
        focusMode(c, acts);
    }
}

void Input::process() {
    // The keys first decide what they do and queue the pointer events they stand for; what they
    // change themselves (the focus, a list's scroll) is done after the recorder has seen the
    // frame's events, so a replay, which has only those, finds the run as it was.
    stepKeys();
    auto q = std::move(queue_);
    queue_.clear();
    if (onFrameInput) onFrameInput(engine_.clock.dt, q);
    auto later = std::move(after_);
    after_.clear();
    for (auto& f : later) f();
    if (ringPending_) showRing();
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
                if (down_) {
                    // A press that moves far enough drags the list it landed on, and no longer
                    // presses what it landed on; the rows follow the pointer.
                    auto* sv = static_cast<ScrollView*>(nullptr);
                    if (GameObject* v = engine_.liveObject(dragView_)) sv = v->get<ScrollView>();
                    if (sv && !dragging_ && std::hypot(ev.p.x - pressAt_.x, ev.p.y - pressAt_.y) > kDragSlop) {
                        dragging_ = true;
                        pressedSerial_ = 0;
                        dragFrom_ = pressAt_;
                    }
                    if (sv && dragging_) sv->ScrollBy(toListUnits(sv, ev.p.y - dragFrom_.y));
                }
                dragFrom_ = ev.p;
                break;
            }
            case Event::Down: {
                pos_ = ev.p;
                down_ = true;
                dragFrom_ = ev.p;
                pressAt_ = ev.p;
                dragging_ = false;
                ScrollView* sv = scrollViewAt(ev.p);
                dragView_ = sv ? sv->gameObject->serial() : 0;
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
                dragView_ = 0;
                dragging_ = false;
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
                // Over a slider the wheel steps it; anywhere over a list it scrolls the list.
                GameObject* h = hitTest(ev.p);
                if (h && h->get<Slider>() && h->get<PressTarget>()) {
                    stepSlider(h, ev.f > 0 ? 1 : -1);
                    break;
                }
                if (ScrollView* sv = scrollViewAt(ev.p)) sv->ScrollBy(-ev.f * kWheelStep);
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
