// Interface components: pictures, text, controls, sound players, animations, the typewriter.
// Drawing is done by the Renderer (render.h) walking the hierarchy; these classes hold what it
// draws and the behaviour that does not depend on SDL.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"

namespace gp {

enum class ImageType { Simple, Sliced };

// The borders of a 9-sliced picture, in its own units (canvas units), one per side.
struct SliceBorders {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    bool operator==(const SliceBorders&) const = default;
};

// One axis of a 9-sliced picture drawn over a rectangle: the border at the start (`a` units of
// the picture) and at the end (`b`) keep their size, the band between them stretches. Rectangle
// coordinate `l` in 0..len maps to picture coordinate 0..tex:
//   l < a            -> l
//   a <= l <= len-b  -> a + (l - a) / (len - a - b) * (tex - a - b)
//   l > len - b      -> tex - (len - l)
// A rectangle shorter than its two borders shows the start border from its start and the end
// border up to its end, neither shrunk (the start one wins where they meet); a band of no length
// maps to its start. Borders wider than the picture together are scaled down to fit it.
float slicedToPictureAxis(float l, float len, float tex, float a, float b);
// The same mapping as pieces drawn linearly: rectangle [r0, r1] shows picture [p0, p1]. Writes up
// to three pieces and returns their number.
struct SliceSpan {
    float r0, r1, p0, p1;
};
int slicedSpans(float len, float tex, float a, float b, SliceSpan out[3]);

class Image final : public ComponentT<Image> {
public:
    static constexpr const char* kTypeName = "Image";
    SpriteRef sprite;
    Color color;
    ImageType type = ImageType::Simple;
    // 9-slice borders. Scene data: "border" sets all four sides, then "borderLeft",
    // "borderBottom", "borderRight" and "borderTop" set single sides.
    SliceBorders borders;
    bool preserveAspect = false;
    bool raycastTarget = false;  // blocks taps to what lies behind (panels)
    static const Surface<Image> kSurface;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A text label with rich-text tags: <color=#rrggbb>, <size=n>, <font="name" ...>, and line breaks.
class Label final : public ComponentT<Label> {
public:
    static constexpr const char* kTypeName = "Label";
    std::string text;
    FontRef font;
    float fontSize = 36;
    Color color;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    float lineSpacing = 1.15f;
    Color outline{0, 0, 0, 0};  // alpha 0 = no outline
    float outlineWidth = 0;
    bool shrinkToFit = true;    // scale the text down when it does not fit the rectangle
    // Wrapped lines are made as even as the line count allows, so a paragraph never ends on one
    // short word alone ("etc." under a full line).
    bool balanceLines = false;
    // The drawn text is moved sideways, never past the left or right edge of the canvas (words
    // thrown at a random place near an edge).
    bool keepWithinSides = false;
    int visibleChars = -1;      // typewriter: characters shown (tags excluded); -1 = all
    bool richText = true;       // false: angle brackets are text (what a player typed)
    static const Surface<Label> kSurface;
    // Changes the text (and so the cached rendering).
    void SetText(std::string s) { text = std::move(s); }
    uint64_t version() const;   // changes whenever something that affects the rendering changes
};

// Strips rich-text tags: the characters a reader sees (line breaks kept).
std::string plainText(const std::string& rich);
// Number of visible characters (code points, tags excluded).
int visibleLength(const std::string& rich);

// A button fires on release over it, when it was pressed on it.
class Button final : public ComponentT<Button> {
public:
    static constexpr const char* kTypeName = "Button";
    std::vector<Binding> onClick;
    bool interactable = true;
    static const Surface<Button> kSurface;
    void Click() { if (interactable) invokeAll(onClick); }
};

// A piece of play fires on press, for speed (what a player taps in play rather than a button).
class PressTarget final : public ComponentT<PressTarget> {
public:
    static constexpr const char* kTypeName = "PressTarget";
    std::vector<Binding> onPress;
    float radius = 0;  // > 0: round touch area of this radius (canvas units, scaled with the object)
    static const Surface<PressTarget> kSurface;
    void Press() { invokeAll(onPress); }
};

// Pointer enter and leave events (hover), for buttons that grow under the pointer.
class PointerEvents final : public ComponentT<PointerEvents> {
public:
    static constexpr const char* kTypeName = "PointerEvents";
    std::vector<Binding> onEnter, onLeave;
    bool inside = false;
    static const Surface<PointerEvents> kSurface;
};

// A bar showing a value 0..1. On an object that takes presses (a PressTarget that reads where it
// was pressed: a volume track) it is also a control the keys and the wheel step: by a press
// where the new value lies (Input), so it moves as a touch there moves it.
class Slider final : public ComponentT<Slider> {
public:
    static constexpr const char* kTypeName = "Slider";
    float value = 0;  // 0..1
    GameObject* fill = nullptr;  // scaled in x by value, from its left edge
    // Where the owner shows the value, if it does: the value is then read from the knob's place
    // along the slider's rectangle.
    GameObject* knob = nullptr;
    float step = 0.05f;  // one key press or wheel notch
    static const Surface<Slider> kSurface;
    void Update() override;
};

// A one-line text field: SDL text input only while focused, IME composition drawn in place.
class InputField final : public ComponentT<InputField> {
public:
    static constexpr const char* kTypeName = "InputField";
    std::string text;
    int characterLimit = 0;      // in characters (code points), 0 = none
    Label* textLabel = nullptr;  // shows text (and the composition while composing)
    GameObject* placeholder = nullptr;
    std::vector<Binding> onValueChanged, onEndEdit;
    bool focused = false;
    std::string composition;     // IME text being composed, not yet part of `text`
    int compositionCursor = 0;
    static const Surface<InputField> kSurface;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void SetText(const std::string& s);  // from code: no events
    void Focus();
    void EndEdit();                      // fires onEndEdit
    void TypeText(const std::string& utf8);  // committed text from the keyboard or IME, or paste
    void Backspace();
    void SetComposition(const std::string& s, int cursor);
private:
    void refresh();
};

// Clips its children to its rectangle; drags scroll the first child vertically.
class ScrollView final : public ComponentT<ScrollView> {
public:
    static constexpr const char* kTypeName = "ScrollView";
    GameObject* content = nullptr;
    float scroll = 0;  // how far the content is moved up, 0..maxScroll()
    static const Surface<ScrollView> kSurface;
    // Moves the content up by dy (down for a negative dy), never past either end; 0 places it
    // again after it grew or shrank, keeping the rows on show where they are.
    void ScrollBy(float dy);
    void ScrollTo(float s) { ScrollBy(s - scroll); }
    float maxScroll() const;
};

// A sound player per object: one-shot clips over each other, and one music clip.
class AudioPlayer final : public ComponentT<AudioPlayer> {
public:
    static constexpr const char* kTypeName = "AudioPlayer";
    AudioClip clip;  // the music clip
    bool loop = true;
    float volume = 1;
    static const Surface<AudioPlayer> kSurface;
    void OnDisable() override;
    void PlayOneShot(const AudioClip& c);
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
private:
    bool playing_ = false;
};

// Named animations fired by trigger ("Mini", "Kie", "tap"), played with tweens on the object.
// Scene data gives each as "trigger:kind" or "trigger:kind:seconds" ("Mini:shrink:0.3"; 0.3 s when
// left out), kind one of "shrink", "vanish", "burst", "pop", "pulse"; loading checks each entry.
enum class AnimationKind { Shrink, Vanish, Burst, Pop, Pulse };
struct AnimationEntry {
    std::string trigger;
    AnimationKind kind = AnimationKind::Pop;
    float seconds = 0.3f;
};
class Animator final : public ComponentT<Animator> {
public:
    static constexpr const char* kTypeName = "Animator";
    std::vector<AnimationEntry> animations;
    static const Surface<Animator> kSurface;
    void SetTrigger(const std::string& name);
    std::vector<std::string> fired;  // trigger names fired so far (for tests and tools)
};

// Types a rich-text label at a number of characters per second; tags are not characters.
class Typewriter final : public ComponentT<Typewriter> {
public:
    static constexpr const char* kTypeName = "Typewriter";
    static const Surface<Typewriter> kSurface;
    void Awake() override;
    void Update() override;
    // A new play replaces the one in progress, whose callback is then never made.
    void Play(const std::string& text, float charsPerSecond, std::function<void()> done);
    // Shows the whole text at once and makes the callback.
    void Skip();
    bool typing() const { return typing_; }
private:
    Label* label_ = nullptr;
    bool typing_ = false;
    float shown_ = 0;
    float cps_ = 10;
    int total_ = 0;
    std::function<void()> done_;
    void finish();
};

// Simple motion for effects: drift, spin, fade after a delay (alerts, curse words, floating labels).
class Motion final : public ComponentT<Motion> {
public:
    static constexpr const char* kTypeName = "Motion";
    Vec2 velocity{0, 0};
    float spin = 0;        // degrees per second
    float fadeAfter = -1;  // seconds; < 0 = never
    float fadeTime = 0.5f;
    float popIn = 0;       // > 0: grow from 0 to the template scale in this many seconds
    static const Surface<Motion> kSurface;
    void Start() override;
    void Update() override;
private:
    float age_ = 0;
    Vec3 baseScale_{1, 1, 1};
};

}  // namespace gp
