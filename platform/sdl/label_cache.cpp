// The renderer's label cache: laying out a label's text, rendering each piece in its face (the
// emoji face's pictures scaled to the text), composing them onto one texture and finding the
// ink's bounds.
#include "platform/sdl/label_cache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/sdl/render_fonts.h"
#include "platform/sdl/render_sdl.h"
#include "platform/core/ui.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/fonts_web.h"
#endif

namespace gp {

namespace {

// Straight-alpha "over" of an ARGB8888 surface onto another (SDL's blit would darken the edges
// of glyphs drawn onto a transparent surface).
void blendOver(SDL_Surface* src, SDL_Surface* dst, int dx, int dy) {
    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    for (int y = 0; y < src->h; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= dst->h) continue;
        auto* s = (const uint32_t*)((const uint8_t*)src->pixels + y * src->pitch);
        auto* d = (uint32_t*)((uint8_t*)dst->pixels + ty * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= dst->w) continue;
            uint32_t sp = s[x];
            uint32_t sa = sp >> 24;
            if (sa == 0) continue;
            uint32_t dp = d[tx];
            uint32_t da = dp >> 24;
            if (sa == 255 || da == 0) {
                d[tx] = sp;
                continue;
            }
            // out = s*sa + d*da*(1-sa), normalised by the resulting alpha.
            uint32_t dw = da * (255 - sa) / 255;
            uint32_t oa = sa + dw;
            auto ch = [&](int sh) {
                uint32_t sc = (sp >> sh) & 255, dc = (dp >> sh) & 255;
                return ((sc * sa + dc * dw) / oa) << sh;
            };
            d[tx] = (oa << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
}

// `s` as ARGB8888 (converted and freed when it is in another format); null stays null.
SDL_Surface* toArgb(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

// An ARGB8888 surface scaled down by `k` (0 < k <= 1) with area averaging: each new pixel is the
// mean of the source pixels it covers, weighted by their alpha, so bitmap glyphs stay smooth.
// Frees `src`.
SDL_Surface* scaledDown(SDL_Surface* src, float k) {
    if (!src) return nullptr;
    int w = std::max(1, (int)std::lround(src->w * k)), h = std::max(1, (int)std::lround(src->h * k));
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    float sx = (float)src->w / w, sy = (float)src->h / h;
    for (int y = 0; y < h; ++y) {
        int y0 = (int)(y * sy), y1 = std::max(y0 + 1, std::min(src->h, (int)std::ceil((y + 1) * sy)));
        auto* d = (uint32_t*)((uint8_t*)dst->pixels + y * dst->pitch);
        for (int x = 0; x < w; ++x) {
            int x0 = (int)(x * sx), x1 = std::max(x0 + 1, std::min(src->w, (int)std::ceil((x + 1) * sx)));
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                auto* row = (const uint32_t*)((const uint8_t*)src->pixels + yy * src->pitch);
                for (int xx = x0; xx < x1; ++xx) {
                    uint32_t p = row[xx], pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 255) * pa;
                    g += ((p >> 8) & 255) * pa;
                    b += (p & 255) * pa;
                    ++n;
                }
            }
            d[x] = a == 0 ? 0
                          : (uint32_t)((a / n) << 24 | (r / a) << 16 | (g / a) << 8 | (b / a));
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
    SDL_FreeSurface(src);
    return dst;
}

// The layout box of the label on `o`, at `s` pixels per canvas unit.
text::Box boxOf(const GameObject* o, const Label& l, float s) {
    text::Box b;
    b.w = o->t.size.x * s;
    b.h = o->t.size.y * s;
    b.halign = l.halign == HAlign::Left ? 0 : l.halign == HAlign::Center ? 1 : 2;
    b.valign = l.valign == VAlign::Top ? 0 : l.valign == VAlign::Middle ? 1 : 2;
    b.wrap = l.wrap;
    b.shrinkToFit = l.shrinkToFit;
    b.balance = l.balanceLines;
    b.lineSpacing = l.lineSpacing;
    return b;
}

// What the rendering depends on: the label's own version and the layout settings it leaves out.
uint64_t labelVersion(const Label& l) {
    uint64_t h = l.version();
    h ^= std::hash<float>{}(l.lineSpacing) * 31 + (l.shrinkToFit ? 0x9e3779b97f4a7c15ull : 0);
    h ^= std::hash<float>{}(l.outline.r * 3 + l.outline.g * 5 + l.outline.b * 7) << 1;
    return h;
}

// Narrows the text's bounds to its ink: the pixels of the composed text that show.
void inkBounds(SDL_Surface* s, LabelRender& c) {
    constexpr uint32_t kInkAlpha = 16;  // fainter edge pixels of antialiasing do not count
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = (const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) >= kInkAlpha) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    }
    SDL_UnlockSurface(s);
    if (x1 < 0) {
        c.hasText = false;
        return;
    }
    c.tx0 = c.bx0 + x0; c.ty0 = c.by0 + y0;
    c.tx1 = c.bx0 + x1 + 1; c.ty1 = c.by0 + y1 + 1;
}

}  // namespace

LabelCache::~LabelCache() {
    for (auto& [k, l] : labels_)
        if (l.tex) SDL_DestroyTexture(l.tex);
}

LabelRender& LabelCache::update(const GameObject* o, const Label& l, float need, float fullScale, uint64_t frame,
                                uint64_t* glyphRenders) {
    LabelRender& c = labels_[l.serial()];
    c.lastFrame = frame;
    uint64_t v = labelVersion(l);
    bool again = c.version != v || c.scale <= 0;
    if (!again) {
        // Growing past the rendering, or shrinking well below it, renders again; a scale that
        // has settled slightly off the rendering renders once more, sharp.
        if (need > c.scale * 1.0001f || need < c.scale / kShrinkRerender) again = true;
        c.steady = std::fabs(need - c.lastNeed) < need * 1e-4f ? c.steady + 1 : 0;
        if (!again && c.steady == kSettledFrames && std::fabs(need / c.scale - 1) > 1e-3f) again = true;
    }
    bool growing = c.scale > 0 && need > c.scale && c.version == v;
    c.lastNeed = need;
    // A label growing under a tween most likely grows to its full size: render ahead of it.
    if (again)
        render(o, l, growing ? std::max(need * kGrowAhead, std::min(fullScale, need * kGrowAheadMax)) : need, c,
               glyphRenders);
    return c;
}

const LabelRender* LabelCache::find(uint64_t serial) const {
    auto it = labels_.find(serial);
    return it == labels_.end() ? nullptr : &it->second;
}

void LabelCache::render(const GameObject* o, const Label& l, float s, LabelRender& c, uint64_t* glyphRenders) {
    if (c.tex) SDL_DestroyTexture(c.tex);
    c.tex = nullptr;
    c.scale = s;
    c.version = labelVersion(l);
    text::Style base;
    base.color = l.color;
    base.size = l.fontSize;
    base.font = l.font.name;
    auto spans = text::parseRich(l.text, base, l.richText);
    for (auto& sp : spans) sp.style.size *= s;
    text::Box box = boxOf(o, l, s);
    c.layout = text::layout(spans, box, measure_);
    int outline = l.outline.a > 0 && l.outlineWidth > 0
                      ? std::max(1, (int)std::lround(l.outlineWidth * s * c.layout.fit)) : 0;
    // Render the visible pieces, then compose them onto one surface.
    struct Rendered { SDL_Surface* surf; int x, y; };
    std::vector<Rendered> parts;
    float bx0 = 0, by0 = 0, bx1 = box.w, by1 = box.h;
    int limit = l.visibleChars < 0 ? INT32_MAX : l.visibleChars;
    for (auto& line : c.layout.lines) {
        for (auto& p : line.pieces) {
            if (p.firstChar >= limit) break;
            std::string txt = p.text;
            if (p.firstChar + p.chars > limit) {
                auto cps = text::decodeUtf8(p.text);
                txt.clear();
                for (int k = 0; k < limit - p.firstChar; ++k) txt += text::encodeUtf8(cps[k]);
            }
            if (txt.empty()) continue;
            int px = std::max(1, (int)std::lround(p.style.size));
            TTF_Font* f = fonts_.get(p.style.font, px);
            if (!f) continue;
            float x = p.x;
            // Each run in its own face: the language face (with its outline), or the emoji
            // face, whose coloured pictures are scaled to the text and drawn without outline.
            for (auto& run : fonts_.runs(f, txt)) {
                int runChars = (int)text::decodeUtf8(run.text).size();
                if (run.emoji) {
                    *glyphRenders += runChars;
                    TTF_Font* em = fonts_.emoji();
                    float k = fonts_.emojiScale(px);
                    SDL_Surface* se = scaledDown(toArgb(TTF_RenderUTF8_Blended(em, run.text.c_str(), {255, 255, 255, 255})), k);
                    if (se)
                        parts.push_back({se, (int)std::lround(x),
                                         (int)std::lround(line.baseline - TTF_FontAscent(em) * k)});
                    x += measure_.width(p.style.font, p.style.size, run.text);
                    continue;
                }
                f = fonts_.get(p.style.font, px);
                int top = (int)std::lround(line.baseline) - TTF_FontAscent(f);
                int ix = (int)std::lround(x);
                if (outline > 0)
                    if (TTF_Font* fo = fonts_.get(p.style.font, px, outline)) {
                        SDL_Surface* so = toArgb(TTF_RenderUTF8_Blended(fo, run.text.c_str(), sdlColor(l.outline)));
                        *glyphRenders += runChars;
                        if (so) parts.push_back({so, ix - outline, top - outline});
                    }
                f = fonts_.get(p.style.font, px);
                SDL_Surface* sf = toArgb(TTF_RenderUTF8_Blended(f, run.text.c_str(), sdlColor(p.style.color)));
                *glyphRenders += runChars;
                if (sf) parts.push_back({sf, ix, top});
                x += measure_.width(p.style.font, p.style.size, run.text);
            }
        }
    }
    // The drawn text's own extent (box top-left = 0), for keeping it on the canvas and for
    // checks that text stays inside its art; narrowed to its ink once composed.
    c.hasText = !parts.empty();
    float tx0 = 1e9f, ty0 = 1e9f, tx1 = -1e9f, ty1 = -1e9f;
    for (auto& pt : parts) {
        tx0 = std::min(tx0, (float)pt.x);
        ty0 = std::min(ty0, (float)pt.y);
        tx1 = std::max(tx1, (float)(pt.x + pt.surf->w));
        ty1 = std::max(ty1, (float)(pt.y + pt.surf->h));
    }
    if (c.hasText) {
        c.tx0 = tx0; c.ty0 = ty0; c.tx1 = tx1; c.ty1 = ty1;
        bx0 = std::min(bx0, tx0);
        by0 = std::min(by0, ty0);
        bx1 = std::max(bx1, tx1);
        by1 = std::max(by1, ty1);
    }
    c.bx0 = std::floor(bx0); c.by0 = std::floor(by0);
    c.bx1 = std::ceil(bx1); c.by1 = std::ceil(by1);
    int W = std::clamp((int)(c.bx1 - c.bx0), 1, kMaxRaster), H = std::clamp((int)(c.by1 - c.by0), 1, kMaxRaster);
    c.bx1 = c.bx0 + W;
    c.by1 = c.by0 + H;
    if (!parts.empty()) {
        SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        if (dst) {
            SDL_FillRect(dst, nullptr, 0);
            for (auto& pt : parts) blendOver(pt.surf, dst, pt.x - (int)c.bx0, pt.y - (int)c.by0);
            inkBounds(dst, c);
            c.tex = SDL_CreateTextureFromSurface(r_, dst);
            if (c.tex) {
                SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(c.tex, SDL_ScaleModeLinear);
            }
            SDL_FreeSurface(dst);
        }
    }
    for (auto& pt : parts) SDL_FreeSurface(pt.surf);
#ifdef __EMSCRIPTEN__
    // What the faces that have arrived cannot draw, for the page (its tests read it).
    if (std::string missing; !fonts_.covers(l.font.name, l.text, &missing)) webfonts::noteMissing(missing);
#endif
}

void LabelCache::evict(uint64_t frame) {
    if (frame % kEvictEveryFrames != 0) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame - it->second.lastFrame > kKeepFrames) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace gp
