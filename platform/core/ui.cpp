// Behaviour of the interface components that does not depend on SDL.
#include "platform/core/ui.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <functional>

#include "platform/core/audio.h"
#include "platform/core/binder.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/text_layout.h"
#include "platform/core/tween.h"
#include "platform/render/utf8.h"

namespace gp {

// ---- rich text ----

std::string plainText(const std::string& rich) {
    std::string out;
    out.reserve(rich.size());
    for (size_t i = 0; i < rich.size();) {
        size_t end;
        std::string name, value;
        bool closing;
        // A '<' that does not open a valid tag falls through and is copied as an ordinary
        // character.
        if (rich[i] == '<' && text::tagAt(rich, i, &end, &name, &value, &closing)) {
            if (name == "noparse" && !closing) {
                size_t stop = text::noparseEnd(rich, end);
                out += rich.substr(end, stop - end);
                // Skips the ten characters of "</noparse>"; the min keeps i inside the string when
                // fewer are left.
                i = std::min(rich.size(), stop + 10);
            } else {
                i = end;
            }
            continue;
        }
        out += rich[i++];
    }
    return out;
}

// Counts code points rather than bytes: "<color=#ff0000>é</color>" is 1, although é takes two
// bytes in UTF-8.
int visibleLength(const std::string& rich) { return codePointCount(plainText(rich)); }

static size_t hashMix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

// Hashed from the fields on each call, because they are public and assigned directly, so no setter
// could reliably mark a change. A new field that alters the drawing has to be mixed in here.
uint64_t Label::version() const {
    size_t h = std::hash<std::string>{}(text);
    h = hashMix(h, std::hash<std::string>{}(font.name));
    h = hashMix(h, std::hash<float>{}(fontSize));
    h = hashMix(h, std::hash<float>{}(color.r * 1 + color.g * 3 + color.b * 7 + color.a * 11));
    h = hashMix(h, (size_t)halign * 3 + (size_t)valign);
    h = hashMix(h, std::hash<int>{}(visibleChars));
    h = hashMix(h, std::hash<float>{}(outline.a + outlineWidth * 13 + outline.r * 5));
    h = hashMix(h, std::hash<float>{}(gameObject ? gameObject->t.size.x * 7 + gameObject->t.size.y : 0));
    h = hashMix(h, wrap ? 1 : 0);
    h = hashMix(h, richText ? 1 : 2);
    h = hashMix(h, balanceLines ? 3 : 4);
    return h;
}

// ---- 9-sliced pictures ----

namespace {
// Borders that together exceed the picture shrink in proportion until they fit it.
void bordersWithin(float tex, float* a, float* b) {
    *a = std::max(0.f, *a);
    *b = std::max(0.f, *b);
    if (*a + *b > tex && *a + *b > 0) {
        // Picture 10 with borders 8 and 12 gives k = 0.5, so the borders become 4 and 6 and the
        // band between them has no length.
        float k = tex / (*a + *b);
        *a *= k;
        *b *= k;
    }
}
}  // namespace

// With len 100, tex 30 and borders of 10, l = 50 lies halfway along the band: 10 + 40 / 80 * 10 =
// 15. In a rectangle of only 15, l = 12 is past the start border and counts from the end: 30 - 3 =
// 27.
float slicedToPictureAxis(float l, float len, float tex, float a, float b) {
    bordersWithin(tex, &a, &b);
    if (l < a) return l;
    if (l <= len - b) {
        float band = len - a - b;
        // A band of no length would divide by zero.
        return band > 0 ? a + (l - a) / band * (tex - a - b) : a;
    }
    return tex - (len - l);
}

// Must agree with slicedToPictureAxis. Pieces of no length are left out, so use the returned count
// and not a fixed index to tell which piece is which. For len 100, tex 30 and borders of 10 the
// pieces show 0..10, 10..20 and 20..30 of the picture.
int slicedSpans(float len, float tex, float a, float b, SliceSpan out[3]) {
    bordersWithin(tex, &a, &b);
    int n = 0;
    if (len <= 0) return 0;
    if (len >= a + b) {
        if (a > 0) out[n++] = {0, a, 0, a};
        if (len - a - b > 0) out[n++] = {a, len - b, a, tex - b};
        if (b > 0) out[n++] = {len - b, len, tex - b, tex};
        return n;
    }
    // Shorter than its borders: the start border from the start, the rest of the end border.
    float cut = std::min(a, len);
    // For len 15, tex 30 and borders of 10, the start border fills 0..10 and the last 5 units of
    // the picture fill 10..15.
    if (cut > 0) out[n++] = {0, cut, 0, cut};
    if (len > cut) out[n++] = {cut, len, tex - (len - cut), tex};
    return n;
}

// ---- fields ----

const Surface<Image> Image::kSurface{
    optional("sprite", &Image::sprite),
    field("color", &Image::color),
    choice("imageType", &Image::type, {{"simple", ImageType::Simple}, {"sliced", ImageType::Sliced}}),
    // "border" is all four sides at once; a side named on its own overrides it.
    custom("border", [](Image& i, Binder& b) {
        // Any negative value, the initial one included, leaves the borders alone, so an explicit 0
        // still counts and clears all four sides.
        float all = -1;
        b.value("border", all);
        if (all >= 0) i.borders = {all, all, all, all};
    }),
    field("borderLeft", &Image::borders, &SliceBorders::left),
    field("borderBottom", &Image::borders, &SliceBorders::bottom),
    field("borderRight", &Image::borders, &SliceBorders::right),
    field("borderTop", &Image::borders, &SliceBorders::top),
    field("preserveAspect", &Image::preserveAspect),
    field("raycastTarget", &Image::raycastTarget),
};

// visibleChars is not offered to scene data: the Typewriter sets it while running.
const Surface<Label> Label::kSurface{
    field("text", &Label::text),
    required("font", &Label::font),
    field("fontSize", &Label::fontSize),
    field("color", &Label::color),
    choice("align", &Label::halign, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}}),
    choice("valign", &Label::valign, {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}}),
    field("wrap", &Label::wrap),
    field("lineSpacing", &Label::lineSpacing),
    field("outline", &Label::outline),
    field("outlineWidth", &Label::outlineWidth),
    field("shrinkToFit", &Label::shrinkToFit),
    field("balanceLines", &Label::balanceLines),
    field("keepWithinSides", &Label::keepWithinSides),
    field("richText", &Label::richText),
};

const Surface<Button> Button::kSurface{
    field("onClick", &Button::onClick),
    field("interactable", &Button::interactable),
};

const Surface<PressTarget> PressTarget::kSurface{
    field("onPress", &PressTarget::onPress),
    field("radius", &PressTarget::radius),
};

const Surface<PointerEvents> PointerEvents::kSurface{
    field("onEnter", &PointerEvents::onEnter),
    field("onLeave", &PointerEvents::onLeave),
};

// ---- slider ----

const Surface<Slider> Slider::kSurface{
    field("value", &Slider::value),
    optional("fill", &Slider::fill),
    optional("knob", &Slider::knob),
    field("step", &Slider::step),
};

void Slider::Update() {
    // Only the bar is clamped; a value of 1.4 shows as full and stays 1.4.
    if (fill) fill->t.scale.x = std::clamp(value, 0.f, 1.f);
}

// ---- text field ----

const Surface<InputField> InputField::kSurface{
    field("text", &InputField::text),
    field("characterLimit", &InputField::characterLimit),
    required("textLabel", &InputField::textLabel),
    optional("placeholder", &InputField::placeholder),
    field("onValueChanged", &InputField::onValueChanged),
    field("onEndEdit", &InputField::onEndEdit),
};

void InputField::Start() {
    // The field shows what the player typed, letter for letter: a name like "<size=300>" is text.
    if (textLabel) textLabel->richText = false;
    // Brings the label and placeholder in line with the text the field starts with.
    refresh();
}
void InputField::Update() {}

void InputField::OnDisable() {
    // A disabled field must not stay the one Input sends keys to. This also fires onEndEdit.
    if (focused) EndEdit();
}


// The label and the placeholder are derived from text and composition, so every change to either
// has to be followed by this. The placeholder hides as soon as composing begins, before anything
// is committed.
void InputField::refresh() {
    if (textLabel) textLabel->text = text + composition;
    if (placeholder) placeholder->SetActive(text.empty() && composition.empty());
}

// characterLimit is not applied here; only TypeText enforces it.
void InputField::SetText(const std::string& s) {
    text = s;
    refresh();
}

void InputField::Focus() {
    // The flag and Input's pointer are set as a pair, and EndEdit clears both.
    focused = true;
    E().input->focused = this;
    refresh();
}

void InputField::EndEdit() {
    // Makes onEndEdit fire once per focus, even when a disable follows a normal end of editing.
    if (!focused) return;
    focused = false;
    // Text still being composed is discarded, not committed.
    composition.clear();
    // Another field may have taken the focus already; its claim must not be wiped.
    if (E().input->focused == this) E().input->focused = nullptr;
    refresh();
    invokeAll(onEndEdit);
}

// Committed text replaces the composition. With limit 5 and "abc" in the field, pasting "d", a
// newline and "ef" gives "abcde": the newline is skipped without using up a place, and the f is
// over the limit.
void InputField::TypeText(const std::string& utf8) {
    composition.clear();
    // Take code points one by one up to the limit; control characters (newlines of a paste) are
    // not part of a one-line name.
    std::string add;
    int have = codePointCount(text);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = (unsigned char)utf8[i];
        // A character cut off at the end of what came is dropped; a bad byte is one character.
        if (i + (size_t)utf8SequenceLength(c) > utf8.size()) break;
        size_t len = utf8CharacterAt(utf8, i);
        std::string cp = utf8.substr(i, len);
        i += len;
        if (len == 1 && (c < 0x20 || c == 0x7f)) continue;
        if (characterLimit > 0 && have >= characterLimit) break;
        add += cp;
        ++have;
    }
    // Nothing was accepted, but the composition was cleared above, so the label still needs
    // redrawing. The value did not change, so no event is fired.
    if (add.empty()) { refresh(); return; }
    text += add;
    refresh();
    invokeAll(onValueChanged);
}

void InputField::Backspace() {
    if (!composition.empty()) return;  // the IME owns the key while composing
    if (text.empty()) return;
    // Removes a whole code point, so a multi-byte character never leaves stray bytes behind.
    text.erase(lastCodePointStart(text));
    refresh();
    invokeAll(onValueChanged);
}

// Fires no onValueChanged, because text itself is unchanged until TypeText commits something.
void InputField::SetComposition(const std::string& s, int cursor) {
    composition = s;
    compositionCursor = cursor;
    refresh();
}

// ---- scroll view ----

const Surface<ScrollView> ScrollView::kSurface{
    required("content", &ScrollView::content),
    field("scroll", &ScrollView::scroll),
};

float ScrollView::maxScroll() const {
    if (!content || !gameObject) return 0;
    // Content shorter than the view gives 0, so it cannot be scrolled.
    return std::max(0.f, content->t.size.y - gameObject->t.size.y);
}

// The position is computed afresh from scroll, which is why a dy of 0 is enough after a resize.
// View 400, content 1000, both pivots 0.5: y = 200 - 500 + scroll, so -300 at the top and 300 at
// the largest scroll of 600.
void ScrollView::ScrollBy(float dy) {
    if (!content || !gameObject) return;
    float viewH = gameObject->t.size.y;
    float contentH = content->t.size.y;
    scroll = std::clamp(scroll + dy, 0.f, maxScroll());
    // Content hangs from the top of the view.
    content->t.pos.y = viewH * (1 - gameObject->t.pivot.y) - contentH * (1 - content->t.pivot.y) + scroll;
}

// ---- sound player ----

const Surface<AudioPlayer> AudioPlayer::kSurface{
    optional("clip", &AudioPlayer::clip),
    field("loop", &AudioPlayer::loop),
    field("volume", &AudioPlayer::volume),
};

void AudioPlayer::PlayOneShot(const AudioClip& c) {
    if (!c) return;
    E().audio->playOneShot(c.name, volume);
}

void AudioPlayer::Play() {
    if (!clip) return;
    // The music is keyed by this component's serial, so Stop ends this player's clip and not
    // another's.
    E().audio->playMusic(serial(), clip.name, loop, volume);
    // Means started and not stopped since; a clip that runs out without looping does not clear it.
    playing_ = true;
}

void AudioPlayer::Stop() {
    if (!playing_) return;
    E().audio->stopMusic(serial());
    playing_ = false;
}

void AudioPlayer::OnDisable() { Stop(); }

// ---- animations ----

namespace {
// A new kind needs an entry here, a case in SetTrigger and a mention in the error text below.
constexpr std::pair<const char*, AnimationKind> kAnimationKinds[] = {
    {"shrink", AnimationKind::Shrink}, {"vanish", AnimationKind::Vanish}, {"burst", AnimationKind::Burst},
    {"pop", AnimationKind::Pop}, {"pulse", AnimationKind::Pulse}};

// "trigger:kind" or "trigger:kind:seconds"; throws with what is wrong (the loader names the field).
AnimationEntry parseAnimation(const std::string& s) {
    // For "Mini:shrink:0.3", a is 4 and b is 11, so the kind is the 6 characters from 5. An empty
    // trigger name is refused.
    size_t a = s.find(':');
    if (a == std::string::npos || a == 0) throw std::runtime_error("'" + s + "' is not trigger:kind(:seconds)");
    size_t b = s.find(':', a + 1);
    std::string kind = s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    AnimationEntry e;
    e.trigger = s.substr(0, a);
    bool known = false;
    for (auto& [name, k] : kAnimationKinds)
        if (kind == name) e.kind = k, known = true;
    if (!known) throw std::runtime_error("'" + s + "': unknown animation '" + kind + "' (shrink, vanish, burst, pop or pulse)");
    if (b != std::string::npos) {
        const std::string num = s.substr(b + 1);
        char* end = nullptr;
        e.seconds = std::strtof(num.c_str(), &end);
        // The number must use up the whole rest, so "0.3s" is refused. An empty rest needs its own
        // test, since strtof then stops at the terminator as well. The negated range also catches
        // NaN, and 60 itself is out.
        if (num.empty() || *end != '\0' || !(e.seconds >= 0 && e.seconds < 60))
            throw std::runtime_error("'" + s + "': the seconds must be a number from 0 to 60");
    }
    return e;
}
}  // namespace

const Surface<Animator> Animator::kSurface{
    custom("triggers", [](Animator& a, Binder& b) {
        std::vector<std::string> list;
        b.value("triggers", list);
        if (list.empty()) return;  // none given (or a copy being remapped): keep what it has
        // Parsed into a separate list first, so a bad entry throws before the existing animations
        // are touched.
        std::vector<AnimationEntry> parsed;
        for (auto& s : list) parsed.push_back(parseAnimation(s));
        a.animations = std::move(parsed);
    }),
};

// The name is recorded even when no entry matches. Only the first matching entry plays; later ones
// with the same trigger are ignored.
void Animator::SetTrigger(const std::string& name) {
    fired.push_back(name);
    if (!gameObject) return;
    for (auto& entry : animations) {
        if (entry.trigger != name) continue;
        const float d = entry.seconds;
        auto& tw = *E().tweens;
        GameObject* o = gameObject;
        // The scale at the moment of the trigger: Pop and Pulse come back to it, Vanish and Burst
        // grow from it.
        Vec3 s = o->t.scale;
        switch (entry.kind) {
        case AnimationKind::Shrink:
            // InBack goes below 0 at first, so the object swells a little before it shrinks.
            tw.scale(o, Vec3{0, 0, 1}, d)->setEase(Ease::InBack);
            tw.fade(o, 0.2f, d);
            break;
        case AnimationKind::Vanish:
            tw.scale(o, Vec3{s.x * 1.5f, s.y * 1.5f, 1}, d)->setEase(Ease::OutCubic);
            // The object ends enlarged at alpha 0 and stays in the scene; nothing here removes it.
            tw.fade(o, 0, d);
            break;
        case AnimationKind::Burst:
            tw.scale(o, Vec3{s.x * 2.2f, s.y * 2.2f, 1}, d)->setEase(Ease::OutBack);
            // One full turn from the current angle: 30 goes to 390.
            tw.rotate(o, Vec3{0, 0, o->t.rot.z + 360}, d);
            tw.fade(o, 0, d);
            break;
        case AnimationKind::Pop: {
            auto seq = tw.sequence();
            // Both tweens are also registered with Tweens, which leaves them to the sequence
            // because it finds them among its items. The second reads its start when it begins, so
            // it shrinks from the enlarged size.
            seq->append(tw.scale(o, Vec3{s.x * 1.3f, s.y * 1.3f, 1}, d / 2));
            seq->append(tw.scale(o, s, d / 2));
            break;
        }
        case AnimationKind::Pulse: {
            auto seq = tw.sequence();
            seq->append(tw.scale(o, Vec3{s.x * 1.12f, s.y * 0.9f, 1}, d / 2));
            // setEase returns a Tween reference while append takes a shared pointer, hence
            // shared_from_this.
            seq->append(tw.scale(o, s, d / 2)->setEase(Ease::OutElastic).shared_from_this());
            break;
        }
        }
        return;
    }
}

// ---- typewriter ----

const Surface<Typewriter> Typewriter::kSurface{};

void Typewriter::Awake() { label_ = gameObject->get<Label>(); }

void Typewriter::Play(const std::string& text, float cps, std::function<void()> done) {
    // Looked up again in case Play comes before Awake or the label was added later. Without a
    // label nothing is typed and done is not called.
    if (!label_) label_ = gameObject->get<Label>();
    if (!label_) return;
    label_->text = text;
    // Counted without tags, in the same unit as visibleChars.
    total_ = visibleLength(text);
    shown_ = 0;
    cps_ = cps;
    done_ = std::move(done);  // the replaced play's callback is dropped
    typing_ = true;
    label_->visibleChars = 0;
    // Text with nothing to show finishes at once, so the callback runs inside Play.
    if (total_ == 0) finish();
}

void Typewriter::Skip() {
    if (!typing_) return;
    finish();
}

void Typewriter::finish() {
    typing_ = false;
    if (label_) label_->visibleChars = -1;
    // Moved out before the call because the callback may start the next Play, which stores a new
    // done_; clearing it afterwards would lose that one.
    auto cb = std::move(done_);
    done_ = nullptr;
    if (cb) cb();
}

void Typewriter::Update() {
    if (!typing_ || !label_) return;
    // The fraction is kept between frames: at 10 characters a second and 60 frames a second each
    // frame adds 1/6, which would be lost if shown_ were an integer.
    shown_ += cps_ * E().clock.dt;
    int n = (int)shown_;
    if (n >= total_) {
        finish();
        return;
    }
    label_->visibleChars = n;
}

// ---- effect motion ----

const Surface<Motion> Motion::kSurface{
    field("velocity", &Motion::velocity),
    field("spin", &Motion::spin),
    field("fadeAfter", &Motion::fadeAfter),
    field("fadeTime", &Motion::fadeTime),
    field("popIn", &Motion::popIn),
};

void Motion::Start() {
    baseScale_ = gameObject->t.scale;
    if (popIn > 0) {
        // Set to 0 now because the tween reads its start from the object on its first step.
        // OutBack then grows slightly past the base scale before settling on it.
        gameObject->t.scale = {0, 0, baseScale_.z};
        E().tweens->scale(gameObject, baseScale_, popIn)->setEase(Ease::OutBack);
    }
}

void Motion::Update() {
    float dt = E().clock.dt;
    age_ += dt;
    auto& t = gameObject->t;
    t.pos.x += velocity.x * dt;
    t.pos.y += velocity.y * dt;
    t.rot.z += spin * dt;
    // With fadeAfter 2 and fadeTime 0.5, an age of 2.25 gives f = 0.5 and alpha 0.5. A fadeTime of
    // 0 hides the object at once instead of dividing by zero.
    if (fadeAfter >= 0 && age_ > fadeAfter) {
        float f = fadeTime > 0 ? (age_ - fadeAfter) / fadeTime : 1;
        // Computed from age alone, so once the fade starts it overwrites any alpha set elsewhere.
        // The object remains at 0 afterwards.
        gameObject->alpha = std::max(0.f, 1 - f);
    }
}

}  // namespace gp
