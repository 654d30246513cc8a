// The SDL renderer: walks the loaded scenes in hierarchy order and draws Images and Labels onto
// the game's letterboxed canvas.
//
// It draws; the jobs around drawing live beside it: the fonts (render_fonts.h), pictures
// rasterised per drawn size (picture_cache.h), labels rendered to one texture each
// (label_cache.h), reading the finished frame back (frame_capture.h), the check that skips a
// frame that would look like the last (frame_change.h) and frame pacing (frame_pacing.h).
// Touch areas' alpha tests and picture sizes are answered on the CPU (pictures.h). All quads go
// through SDL_RenderGeometry with the object's world matrix, so rotation, scale, pivot and flips
// need no special cases. In a window the frame is drawn into a target texture, so the finished
// frame can be captured after it has been presented; headless, a software renderer draws onto a
// surface.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_description.h"
#include "platform/sdl/frame_capture.h"
#include "platform/render/frame_change.h"
#include "platform/render/frame_pacing.h"
#include "platform/core/input.h"
#include "platform/sdl/label_cache.h"
#include "platform/sdl/picture_cache.h"
#include "platform/render/pictures.h"
#include "platform/render/render.h"
#include "platform/sdl/render_fonts.h"
#include "platform/sdl/render_sdl.h"
#include "platform/render/text_layout.h"
#include "platform/core/ui.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/fonts_web.h"
#endif

namespace gp {

void Viewport::fit(int w, int h) {
    outW = std::max(1, w);
    outH = std::max(1, h);
    const Vec2 canvas = game().canvas;
    scale = std::min(outW / canvas.x, outH / canvas.y);
    offX = (outW - canvas.x * scale) * 0.5f;
    offY = (outH - canvas.y * scale) * 0.5f;
}

Vec2 Viewport::toPixels(Vec2 c) const {
    const Vec2 canvas = game().canvas;
    return {offX + (c.x + canvas.x / 2) * scale, offY + (canvas.y / 2 - c.y) * scale};
}

Vec2 Viewport::toCanvas(Vec2 p) const {
    const Vec2 canvas = game().canvas;
    return {(p.x - offX) / scale - canvas.x / 2, canvas.y / 2 - (p.y - offY) / scale};
}

namespace {

// Canvas units kept free between the canvas' side and text that keeps within the sides.
constexpr float kSideMargin = 12.f;

// Whether OpenGL can draw on a GPU here: a DRM render node (Mesa's drivers, NVIDIA's kernel
// driver) or NVIDIA's own device. Without one, Mesa draws OpenGL in software (llvmpipe), which
// maps about 100 MB (LLVM, its compiled shaders, its copies of every texture). A player's
// SDL_RENDER_DRIVER, when set, is followed instead.
bool gpuPresent() {
#ifdef __EMSCRIPTEN__
    return true;  // a browser's WebGL first; SDL's software renderer where there is none
#endif
    std::error_code ec;
    for (const auto& d : std::filesystem::directory_iterator("/dev/dri", ec))
        if (d.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidia0", ec);
}

class SdlRenderer : public Renderer {
public:
    SdlRenderer(Engine& e, SDL_Window* win, int w, int h) : e_(e), window_(win), fonts_(e), measure_(fonts_) {
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
        if (win) {
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
            if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !gpuPresent()) {
                // The only OpenGL here is drawn in software (Mesa's llvmpipe): SDL's own software
                // renderer draws the same frames for a fraction of the memory, straight into the
                // window's pixels.
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                r_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            }
            if (!r_)
                r_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
            if (!r_) r_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
            if (r_) {
                SDL_RendererInfo info;
                if (SDL_GetRendererInfo(r_, &info) == 0) {
                    e_.log.info(std::string("renderer: ") + info.name);
                    // SDL's software renderer (chosen here, as the fallback, or by the player's
                    // SDL_RENDER_DRIVER) draws an upright quad as a scaled blit of whole pixels,
                    // so the pieces of a 9-sliced picture at a fractional scale would overlap or
                    // part by a pixel (light seams): their corners go to whole pixels, and shared
                    // edges stay shared.
                    snapToPixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
                }
            }
            SDL_DisplayMode mode;
            int display = SDL_GetWindowDisplayIndex(win);
            if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) pacer_.setRefresh(mode.refresh_rate);
        } else {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) r_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (!r_) e_.log.error(std::string("renderer: cannot create one: ") + SDL_GetError());
        int ow = w, oh = h;
        if (r_ && win) SDL_GetRendererOutputSize(r_, &ow, &oh);
        viewport.fit(ow, oh);
        pictures_.emplace(e_, r_);
        labels_.emplace(r_, fonts_, measure_);
    }

    ~SdlRenderer() override {
        // Every texture goes before the renderer that made it.
        pictures_.reset();
        labels_.reset();
        if (target_) SDL_DestroyTexture(target_);
        fonts_.clear();
        if (r_) SDL_DestroyRenderer(r_);
        if (surface_) SDL_FreeSurface(surface_);
        TTF_Quit();
    }

    bool ok() const { return r_ != nullptr; }

    void invalidate() override { change_.invalidate(); }

    // ---- the frame ----

    void drawFrame(Engine& e) override {
        if (!r_) return;
        ++frame_;
        int ow = viewport.outW, oh = viewport.outH;
        if (window_) SDL_GetRendererOutputSize(r_, &ow, &oh);
        if (ow != viewport.outW || oh != viewport.outH) viewport.fit(ow, oh);
        // A font file arrived (the browser's): every label is laid out and rendered again.
        if (fonts_.refresh()) {
            labels_.emplace(r_, fonts_, measure_);
            measure_.clear();
            change_.invalidate();
        }
        // In a window, a frame that would look exactly like the one on screen is not drawn again.
        if (window_ && change_.unchanged(e, viewport)) {
#ifdef __EMSCRIPTEN__
            // The first screen with text has settled (the title): the page may fetch the rest.
            if (!labels_->empty()) webfonts::titleUp();
#endif
            pacer_.wait();
            return;
        }
        if (window_) ensureTarget();
        if (target_) SDL_SetRenderTarget(r_, target_);
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);  // the letterbox bars
        SDL_RenderClear(r_);
        SDL_Rect canvas{(int)std::floor(viewport.offX), (int)std::floor(viewport.offY),
                        (int)std::ceil(game().canvas.x * viewport.scale), (int)std::ceil(game().canvas.y * viewport.scale)};
        SDL_SetRenderDrawColor(r_, 11, 12, 34, 255);  // night ink under the canvas
        SDL_RenderFillRect(r_, &canvas);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        clip_ = canvas;
        SDL_RenderSetClipRect(r_, &clip_);
        caretShown = false;
        for (auto& s : e.scenes)
            for (auto& root : s->roots) drawTree(root.get(), 1.f);
        if (e.input) drawKeyMarks(*e.input);
        SDL_RenderSetClipRect(r_, nullptr);
        if (target_) {
            SDL_SetRenderTarget(r_, nullptr);
            SDL_RenderCopy(r_, target_, nullptr, nullptr);
        }
        SDL_RenderPresent(r_);
        if (window_) pacer_.wait();
        labels_->evict(frame_);
        pictures_->evict(frame_);
    }

    Image8 capture() override {
        if (!r_) return {};
        return readFrame(r_, surface_, target_, viewport.outW, viewport.outH);
    }

    bool savePNG(const std::string& path) override { return writePNG(capture(), path, e_.log); }

    std::vector<uint8_t> captureJPEG(int quality) override { return encodeJPEG(capture(), quality, e_.log); }

    void preloadSprite(const std::string& name, float w, float h) override {
        const SvgInfo* svg = pictures_->info(name);
        if (!svg || !r_) return;
        float s = std::max(w / svg->w, h / svg->h) * viewport.scale;
        pictures_->raster(name, s, frame_, true);
    }

    void preloadFont(const std::string& name) override {
        // (The browser's small faces come when a label first needs them.)
        if (fonts_.present(name)) fonts_.get(name, std::max(1, (int)std::lround(36 * viewport.scale)));
    }

    bool fontCovers(const std::string& fontName, const std::string& utf8, std::string* missing) override {
        return fonts_.covers(fontName, utf8, missing);
    }

    // Touch areas read pictures on the CPU, as they do with no renderer at all.
    int spriteAlpha(const std::string& name, float u, float v) override {
        return e_.assets ? e_.assets->pictures().alpha(name, u, v) : -1;
    }

    bool drawnTextBounds(const Label& l, Vec2* min, Vec2* max) override {
        const LabelRender* c = drawnThisFrame(l);
        if (!c || !c->hasText) return false;
        *min = c->drawnMin;
        *max = c->drawnMax;
        return true;
    }

    std::vector<DrawnLine> drawnLines(const Label& l) override {
        std::vector<DrawnLine> out;
        const LabelRender* c = drawnThisFrame(l);
        if (!c) return out;
        for (auto& line : c->layout.lines) {
            DrawnLine d{line.firstChar, {}};
            for (auto& p : line.pieces) d.text += p.text;
            out.push_back(std::move(d));
        }
        return out;
    }

    bool spriteSize(const std::string& name, float* w, float* h) override {
        return e_.assets && e_.assets->pictures().size(name, w, h);
    }

private:
    // The label's cache entry when it was drawn in the last frame; null otherwise.
    const LabelRender* drawnThisFrame(const Label& l) const {
        const LabelRender* c = labels_->find(l.serial());
        return c && c->drawnFrame == frame_ && frame_ != 0 ? c : nullptr;
    }

    // ---- the keyboard's marks: the focus ring and the cursor ----

    // A band of `w` pixels along the canvas segment a-b, in colour c.
    void band(Vec2 a, Vec2 b, float w, SDL_Color c) {
        Vec2 pa = viewport.toPixels(a), pb = viewport.toPixels(b);
        float dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-3f) return;
        // Lengthened by half the width at each end, so the corners of a ring close.
        float ux = dx / len, uy = dy / len, nx = -uy * w / 2, ny = ux * w / 2;
        pa = {pa.x - ux * w / 2, pa.y - uy * w / 2};
        pb = {pb.x + ux * w / 2, pb.y + uy * w / 2};
        SDL_Vertex vs[4];
        Vec2 ps[4] = {{pa.x + nx, pa.y + ny}, {pb.x + nx, pb.y + ny}, {pb.x - nx, pb.y - ny}, {pa.x - nx, pa.y - ny}};
        for (int i = 0; i < 4; ++i) vs[i] = {{ps[i].x, ps[i].y}, c, {0, 0}};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r_, nullptr, vs, 4, idx, 6);
    }

    // A ring of lantern gold on a dark edge, readable on light and dark art alike.
    void drawKeyMarks(const Input& in) {
        float px = std::max(1.f, viewport.scale);
        const SDL_Color dark{26, 6, 16, 230}, gold{255, 207, 90, 255};
        if (in.ringShown()) {
            const auto& r = in.focusRing();
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < 4; ++i) band(r[i], r[(i + 1) % 4], (pass == 0 ? 11.f : 5.f) * px, pass == 0 ? dark : gold);
        }
        if (in.cursorShown()) {
            Vec2 c = in.cursor();
            const int n = 24;
            for (int pass = 0; pass < 2; ++pass) {
                float w = (pass == 0 ? 10.f : 4.5f) * px;
                SDL_Color col = pass == 0 ? dark : gold;
                for (int i = 0; i < n; ++i) {
                    float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
                    band({c.x + 34 * std::cos(a0), c.y + 34 * std::sin(a0)}, {c.x + 34 * std::cos(a1), c.y + 34 * std::sin(a1)}, w, col);
                }
                band({c.x - 14, c.y}, {c.x + 14, c.y}, w, col);
                band({c.x, c.y - 14}, {c.x, c.y + 14}, w, col);
            }
        }
    }

    // ---- walking the hierarchy ----

    void drawTree(GameObject* o, float alpha) {
        if (!o->activeSelf() || o->destroyed()) return;
        alpha *= o->alpha;
        if (alpha <= 0.002f) return;  // a faded group draws nothing (and renders no text)
        Affine m = o->worldMatrix();
        if (auto* img = o->get<Image>(); img && img->enabled) drawImage(o, *img, m, alpha);
        if (auto* lab = o->get<Label>(); lab && lab->enabled) drawLabel(o, *lab, m, alpha);
        SDL_Rect saved = clip_;
        if (auto* sv = o->get<ScrollView>(); sv && sv->enabled) {
            SDL_Rect r = pixelBounds(o, m);
            SDL_Rect both;
            if (!SDL_IntersectRect(&clip_, &r, &both)) both = {0, 0, 0, 0};
            if (both.w <= 0 || both.h <= 0) return;  // scrolled or placed out of sight
            clip_ = both;
            SDL_RenderSetClipRect(r_, &clip_);
        }
        for (auto& c : o->children()) drawTree(c.get(), alpha);
        if (saved.x != clip_.x || saved.y != clip_.y || saved.w != clip_.w || saved.h != clip_.h) {
            clip_ = saved;
            SDL_RenderSetClipRect(r_, &clip_);
        }
    }

    // Axis-aligned pixel bounds of an object's rectangle.
    SDL_Rect pixelBounds(GameObject* o, const Affine& m) {
        const auto& t = o->t;
        float x0 = -t.pivot.x * t.size.x, y0 = -t.pivot.y * t.size.y;
        float x1 = x0 + t.size.x, y1 = y0 + t.size.y;
        float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
        for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
            Vec2 px = viewport.toPixels(m.apply(p));
            minx = std::min(minx, px.x); maxx = std::max(maxx, px.x);
            miny = std::min(miny, px.y); maxy = std::max(maxy, px.y);
        }
        return {(int)std::floor(minx), (int)std::floor(miny), (int)std::ceil(maxx - std::floor(minx)),
                (int)std::ceil(maxy - std::floor(miny))};
    }

    // A quad of the object's local space (y up) textured with [u0,u1] x [v0,v1] (v down).
    void quad(SDL_Texture* tex, const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, SDL_Color c) {
        SDL_Vertex vs[4];
        Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        float us[4] = {u0, u1, u1, u0}, vv[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = viewport.toPixels(m.apply(corners[i]));
            if (snapToPixels_) p = {std::round(p.x), std::round(p.y)};
            vs[i].position = {p.x, p.y};
            vs[i].color = c;
            vs[i].tex_coord = {us[i], vv[i]};
        }
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r_, tex, vs, 4, idx, 6);
    }

    // ---- images ----

    void drawImage(GameObject* o, const Image& img, const Affine& m, float alpha) {
        SDL_Color c = sdlColor(img.color, alpha);
        if (c.a == 0) return;
        const auto& t = o->t;
        float x0 = -t.pivot.x * t.size.x, y0 = -t.pivot.y * t.size.y;
        float x1 = x0 + t.size.x, y1 = y0 + t.size.y;
        if (!img.sprite) {  // no picture: a plain tinted rectangle (overlays, dimmers)
            quad(nullptr, m, x0, y0, x1, y1, 0, 0, 1, 1, c);
            return;
        }
        const SvgInfo* svg = pictures_->info(img.sprite.name);
        if (!svg) return;
        float ws = std::max(m.scaleX(), m.scaleY());
        if (ws < 1e-4f || t.size.x <= 0 || t.size.y <= 0) return;
        float px = viewport.scale * ws;  // pixels per canvas unit here
        if (img.type == ImageType::Sliced && img.borders.any()) {
            // The picture's own units are canvas units: each border keeps its size, the bands
            // between them stretch (the same mapping the touch areas use).
            Raster* r = pictures_->raster(img.sprite.name, px, frame_);
            if (!r) return;
            const SliceBorders& b = img.borders;
            SliceSpan xs[3], ys[3];
            int nx = slicedSpans(t.size.x, svg->w, b.left, b.right, xs);
            int ny = slicedSpans(t.size.y, svg->h, b.bottom, b.top, ys);  // from the bottom up
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    quad(r->tex, m, x0 + xs[i].r0, y0 + ys[j].r0, x0 + xs[i].r1, y0 + ys[j].r1, xs[i].p0 / svg->w,
                         1 - ys[j].p1 / svg->h, xs[i].p1 / svg->w, 1 - ys[j].p0 / svg->h, c);
            return;
        }
        if (img.preserveAspect) {
            float f = std::min(t.size.x / svg->w, t.size.y / svg->h);
            float w = svg->w * f, h = svg->h * f;
            float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            x0 = cx - w / 2; x1 = cx + w / 2; y0 = cy - h / 2; y1 = cy + h / 2;
            Raster* r = pictures_->raster(img.sprite.name, f * px, frame_);
            if (r) quad(r->tex, m, x0, y0, x1, y1, 0, 0, 1, 1, c);
            return;
        }
        float s = std::max(t.size.x / svg->w, t.size.y / svg->h) * px;
        Raster* r = pictures_->raster(img.sprite.name, s, frame_);
        if (r) quad(r->tex, m, x0, y0, x1, y1, 0, 0, 1, 1, c);
    }

    // ---- labels ----

    void drawLabel(GameObject* o, const Label& l, const Affine& m, float alpha) {
        float ws = std::max(m.scaleX(), m.scaleY());
        if (ws < 1e-4f) return;
        float need = viewport.scale * ws;
        LabelRender& c = labels_->update(o, l, need, viewport.scale, frame_, &glyphRenders);
        if (c.tex) {
            const auto& t = o->t;
            float left = -t.pivot.x * t.size.x, top = (1 - t.pivot.y) * t.size.y;
            float k = 1 / c.scale;
            // The text's corners on the canvas.
            auto textBounds = [&](const Affine& mm, Vec2* lo, Vec2* hi) {
                *lo = {1e9f, 1e9f};
                *hi = {-1e9f, -1e9f};
                for (Vec2 p : {Vec2{left + c.tx0 * k, top - c.ty0 * k}, Vec2{left + c.tx1 * k, top - c.ty0 * k},
                               Vec2{left + c.tx0 * k, top - c.ty1 * k}, Vec2{left + c.tx1 * k, top - c.ty1 * k}}) {
                    Vec2 q = mm.apply(p);
                    lo->x = std::min(lo->x, q.x); lo->y = std::min(lo->y, q.y);
                    hi->x = std::max(hi->x, q.x); hi->y = std::max(hi->y, q.y);
                }
            };
            Affine mm = m;
            Vec2 lo, hi;
            if (c.hasText) {
                textBounds(m, &lo, &hi);
                if (l.keepWithinSides) {
                    float side = game().canvas.x / 2 - kSideMargin;
                    float dx = hi.x - lo.x > 2 * side ? -(lo.x + hi.x) / 2
                               : lo.x < -side         ? -side - lo.x
                               : hi.x > side          ? side - hi.x
                                                      : 0;
                    mm.tx += dx;
                    lo.x += dx;
                    hi.x += dx;
                }
                c.drawnFrame = frame_;
                c.drawnMin = lo;
                c.drawnMax = hi;
            }
            quad(c.tex, mm, left + c.bx0 * k, top - c.by1 * k, left + c.bx1 * k, top - c.by0 * k, 0, 0, 1, 1,
                 SDL_Color{255, 255, 255, (uint8_t)std::lround(std::clamp(alpha, 0.f, 1.f) * 255)});
        }
        // The caret and the IME composition of the focused text field.
        InputField* f = e_.input ? e_.input->focused : nullptr;
        if (f && f->textLabel == &l && f->focused) drawCaret(o, l, m, alpha, c, *f);
    }

    void drawCaret(GameObject* o, const Label& l, const Affine& m, float alpha, LabelRender& c, InputField& f) {
        const auto& t = o->t;
        float left = -t.pivot.x * t.size.x, top = (1 - t.pivot.y) * t.size.y;
        float k = 1 / c.scale;
        auto chars = [&](const std::string& s) { return l.richText ? visibleLength(s) : (int)text::decodeUtf8(s).size(); };
        int typed = chars(f.text);
        int comp = chars(f.composition);
        SDL_Color col = sdlColor(l.color, alpha);
        text::Caret a = text::caretAt(c.layout, typed, measure_);
        if (comp > 0) {  // the composition is underlined where it will go
            text::Caret b = text::caretAt(c.layout, typed + comp, measure_);
            float y = top - (a.top + a.height * 1.05f) * k;
            quad(nullptr, m, left + a.x * k, y - 2.5f, left + b.x * k, y, 0, 0, 1, 1, col);
            a = text::caretAt(c.layout, typed + std::clamp(f.compositionCursor, 0, comp), measure_);
        }
        bool on = std::fmod(e_.clock.time, 1.0) < 0.6 || comp > 0;
        float x = left + a.x * k, y0 = top - (a.top + a.height) * k, y1 = top - a.top * k;
        // An empty field's caret stands where its placeholder's text begins, not amid it.
        const Label* hint =
            f.placeholder && f.placeholder->activeInHierarchy() ? f.placeholder->get<Label>() : nullptr;
        if (typed == 0 && comp == 0 && hint)
            if (const LabelRender* h = drawnThisFrame(*hint); h && h->hasText)
                x = m.inverse().apply(h->drawnMin).x - 4;
        if (on) quad(nullptr, m, x, y0, x + 3, y1, 0, 0, 1, 1, col);
        // Where the IME puts its candidate window: just below the caret, in output pixels.
        Vec2 p0 = viewport.toPixels(m.apply({x, y1})), p1 = viewport.toPixels(m.apply({x + 3, y0}));
        caretShown = true;
        caretRect = {(int)std::min(p0.x, p1.x), (int)std::min(p0.y, p1.y), (int)std::fabs(p1.x - p0.x) + 1,
                     (int)std::fabs(p1.y - p0.y) + 1};
    }

    // The target texture the window's frame is drawn into, at the output size; none when the
    // renderer cannot draw into textures (the frame is then drawn straight to the window).
    void ensureTarget() {
        if (!SDL_RenderTargetSupported(r_)) return;
        if (target_ && targetW_ == viewport.outW && targetH_ == viewport.outH) return;
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, viewport.outW, viewport.outH);
        targetW_ = viewport.outW;
        targetH_ = viewport.outH;
    }

    Engine& e_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    bool snapToPixels_ = false;  // quads' corners on whole output pixels (the window's software renderer)
    uint64_t frame_ = 0;
    SDL_Rect clip_{};
    FrameChangeCheck change_;
    FramePacer pacer_;
    Fonts fonts_;
    TtfMeasure measure_;
    // Made once the SDL renderer exists (end of the constructor), let go before it.
    std::optional<PictureCache> pictures_;
    std::optional<LabelCache> labels_;
};

}  // namespace

std::unique_ptr<Renderer> makeSdlRenderer(Engine& e, void* sdlWindow, int w, int h) {
    auto r = std::make_unique<SdlRenderer>(e, (SDL_Window*)sdlWindow, w, h);
    if (!r->ok()) return nullptr;
    return r;
}

}  // namespace gp
