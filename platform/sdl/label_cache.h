// The renderer's label cache (internal to platform/): each label's text laid out and rendered to
// one texture, kept until its text, style or pixel scale changes, so a steady frame renders no
// glyphs. Entries of labels not drawn for a while are let go.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/render/text_layout.h"

namespace gp {

class Fonts;
class GameObject;
class Label;
class TtfMeasure;

// One label's rendered text. Raster pixels are measured from the label box's top-left, y down.
struct LabelRender {
    uint64_t version = 0;  // labelVersion() of what was rendered
    float scale = 0;       // pixels per canvas unit it was rendered at (0: never rendered)
    float lastNeed = 0;
    int steady = 0;        // frames the needed scale has not moved
    SDL_Texture* tex = nullptr;                 // null when there is nothing to draw
    float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // texture bounds in raster pixels, box top-left = 0
    bool hasText = false;                       // something was drawn
    float tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;  // the drawn text's ink bounds, likewise
    uint64_t drawnFrame = 0;                    // the last frame it was drawn in, and where
    Vec2 drawnMin, drawnMax;                    // (canvas units, axis-aligned): set by the renderer
    text::Layout layout;                        // the lines, at `scale`
    uint64_t lastFrame = 0;                     // the last frame it was asked for
};

class LabelCache {
public:
    // `r` makes the textures; it, `fonts` and `measure` must outlive the cache.
    LabelCache(SDL_Renderer* r, Fonts& fonts, TtfMeasure& measure) : r_(r), fonts_(fonts), measure_(measure) {}
    ~LabelCache();
    LabelCache(const LabelCache&) = delete;
    LabelCache& operator=(const LabelCache&) = delete;

    // The text of label `l` on object `o`, to be drawn at `need` output pixels per canvas unit
    // in frame `frame`, rendered again when its text or style changed, when it grows past its
    // rendering or shrinks well below it, or once, sharp, when its scale settles slightly off it.
    // A label that is growing is rendered ahead of its size, up to `fullScale` (the viewport's
    // pixels per canvas unit). Glyphs rendered are added to `*glyphRenders`.
    LabelRender& update(const GameObject* o, const Label& l, float need, float fullScale, uint64_t frame,
                        uint64_t* glyphRenders);

    // The entry of the label with `serial`; null when it has none.
    const LabelRender* find(uint64_t serial) const;

    // Whether no label has been rendered (or all have been let go).
    bool empty() const { return labels_.empty(); }

    // Lets go of labels not drawn for a while; call once a frame.
    void evict(uint64_t frame);

private:
    static constexpr float kShrinkRerender = 1.3f;     // drawn this many times smaller: render again
    static constexpr int kSettledFrames = 10;          // frames at one scale before a sharp render
    static constexpr float kGrowAhead = 1.2f;          // a growing label renders this much ahead
    static constexpr float kGrowAheadMax = 4.f;        // and at most this many times its size now
    static constexpr uint64_t kEvictEveryFrames = 120; // how often eviction looks
    static constexpr uint64_t kKeepFrames = 600;       // an entry not drawn for this long goes

    void render(const GameObject* o, const Label& l, float s, LabelRender& c, uint64_t* glyphRenders);

    SDL_Renderer* r_;
    Fonts& fonts_;
    TtfMeasure& measure_;
    std::unordered_map<uint64_t, LabelRender> labels_;  // by the label's serial
};

}  // namespace gp
