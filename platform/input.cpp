// Pointer and text input, dispatched in the input phase of the frame.
#include "input.h"

#include <cmath>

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

// Asks the object's touch filters, if any; a filter may switch itself off while it answers.
static bool filtersLetThrough(const GameObject* o, Vec2 p) {
    for (auto& c : o->components())
        if (auto* f = dynamic_cast<HitFilter*>(c.get()); f && c->enabled && !f->IsRaycastLocationValid(p))
            return false;
    return true;
}

bool Input::contains(const GameObject* o, Vec2 p) {
    Affine m = o->worldMatrix();
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-8f) return false;
    Vec2 l = m.inverse().apply(p);
    if (auto* pt = o->get<PressTarget>(); pt && pt->radius > 0)
        return l.x * l.x + l.y * l.y <= pt->radius * pt->radius && filtersLetThrough(o, p);
    const auto& t = o->t;
    float x0 = -t.pivot.x * t.size.x, y0 = -t.pivot.y * t.size.y;
    return l.x >= x0 && l.x <= x0 + t.size.x && l.y >= y0 && l.y <= y0 + t.size.y && filtersLetThrough(o, p);
}

static bool takesPointer(const GameObject* o) {
    if (auto* b = o->get<Button>(); b && b->enabled) return true;
    if (auto* p = o->get<PressTarget>(); p && p->enabled) return true;
    if (o->get<InputField>() || o->get<PointerEvents>()) return true;
    if (auto* i = o->get<Image>(); i && i->raycastTarget) return true;
    return false;
}

static void hitWalk(GameObject* o, Vec2 p, GameObject*& best) {
    if (!o->activeSelf() || o->destroyed()) return;
    if (auto* sv = o->get<ScrollView>(); sv && !Input::contains(o, p)) return;  // clipped away
    if (takesPointer(o) && Input::contains(o, p)) best = o;
    for (auto& c : o->children()) hitWalk(c.get(), p, best);
}

GameObject* Input::hitTest(Vec2 p) const {
    GameObject* best = nullptr;
    for (auto& s : engine_.scenes)
        for (auto& r : s->roots) hitWalk(r.get(), p, best);
    return best;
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
