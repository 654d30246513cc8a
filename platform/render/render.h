// Drawing: the game's reference canvas (its size in the game's description, game_description.h),
// origin at the centre, y up, scaled to the output and letterboxed. The renderer walks the loaded scenes in hierarchy order (later objects
// on top) and draws every Image and Label of active objects, clipping the children of ScrollViews.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace gp {

class Engine;
class Label;

// Maps canvas units to output pixels (letterboxed, centred).
struct Viewport {
    int outW = 1, outH = 1;       // output size in pixels (set by fit)
    float scale = 1;              // pixels per canvas unit
    float offX = 0, offY = 0;     // pixel position of the canvas' top-left corner
    void fit(int w, int h);
    Vec2 toPixels(Vec2 canvas) const;
    Vec2 toCanvas(Vec2 pixels) const;
};

struct Image8 {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // w * h * 4
};

class Renderer {
public:
    virtual ~Renderer() = default;
    Viewport viewport;
    virtual void drawFrame(Engine& e) = 0;       // clears, draws every loaded scene, presents
    // The window lost what it showed (exposed, resized, restored): the next frame is drawn even
    // if nothing in the scenes changed.
    virtual void invalidate() = 0;
    virtual Image8 capture() = 0;                // the finished frame
    virtual bool savePNG(const std::string& path) = 0;
    virtual std::vector<uint8_t> captureJPEG(int quality) = 0;
    // Preloads (rasterises) a sprite at the size it will be drawn; used by the boot loading.
    virtual void preloadSprite(const std::string& name, float w, float h) = 0;
    virtual void preloadFont(const std::string& name) = 0;
    // Whether the font of `fontName` has a glyph for every character of `utf8` (or the colour
    // emoji face drawn after it does); the missing ones are written to `missing`.
    virtual bool fontCovers(const std::string& fontName, const std::string& utf8, std::string* missing) = 0;
    // Pixel alpha (0..255) of a sprite at u, v in 0..1 from its top-left, for touch areas (0
    // outside the picture); -1 when the picture cannot be read.
    virtual int spriteAlpha(const std::string& name, float u, float v) = 0;
    // Where the label's text was drawn in the last frame: the axis-aligned canvas rectangle of
    // its ink (outline included). False when the label drew no text in that frame.
    virtual bool drawnTextBounds(const Label&, Vec2*, Vec2*) { return false; }
    // The lines the label's text was laid out in, in that frame: where each starts among the
    // visible characters (a line break counts as one) and what it shows. Empty when not drawn.
    struct DrawnLine {
        int firstChar = 0;
        std::string text;
    };
    virtual std::vector<DrawnLine> drawnLines(const Label&) { return {}; }
    // The picture's own size (its units are canvas units); false when it cannot be read.
    virtual bool spriteSize(const std::string& name, float* w, float* h) = 0;
    // Glyph renders done so far (a steady frame adds none: text is cached until it changes).
    uint64_t glyphRenders = 0;
    // The caret of the focused text field in the last frame, in output pixels: the window puts
    // the IME's candidate window there.
    struct PixelRect { int x = 0, y = 0, w = 0, h = 0; };
    bool caretShown = false;
    PixelRect caretRect;
};

// The SDL renderer. `window` null = offscreen (a software renderer on a surface of w x h).
std::unique_ptr<Renderer> makeSdlRenderer(Engine& e, void* sdlWindow, int w, int h);

}  // namespace gp
