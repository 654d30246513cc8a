// The SDL renderer: walks the loaded scenes in hierarchy order and draws Images and Labels onto
// the letterboxed 750 x 1334 canvas.
//
// Every picture is an SVG rasterised at the pixel size it is drawn (in steps of 2^(1/8), so a
// growing sprite is not rasterised every frame) and cached. Every label is laid out and rendered
// to one texture, kept until its text, style or pixel scale changes. All quads go through
// SDL_RenderGeometry with the object's world matrix, so rotation, scale, pivot and flips need no
// special cases. In a window the frame is drawn into a target texture, so the finished frame can
// be captured after it has been presented; headless, a software renderer draws onto a surface.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "assets.h"
#include "engine.h"
#include "input.h"
#include "pictures.h"
#include "render.h"
#include "text_layout.h"
#include "ui.h"

namespace gp {

void Viewport::fit(int w, int h) {
    outW = std::max(1, w);
    outH = std::max(1, h);
    scale = std::min(outW / kCanvasW, outH / kCanvasH);
    offX = (outW - kCanvasW * scale) * 0.5f;
    offY = (outH - kCanvasH * scale) * 0.5f;
}

Vec2 Viewport::toPixels(Vec2 c) const {
    return {offX + (c.x + kCanvasW / 2) * scale, offY + (kCanvasH / 2 - c.y) * scale};
}

Vec2 Viewport::toCanvas(Vec2 p) const {
    return {(p.x - offX) / scale - kCanvasW / 2, kCanvasH / 2 - (p.y - offY) / scale};
}

namespace {

constexpr int kMaxRaster = 4096;  // largest texture side we make
// Canvas units kept free between the canvas' side and text that keeps within the sides.
constexpr float kSideMargin = 12.f;

// ---------------- fonts ----------------

// One TTF_Font per face and outline width, set to the pixel size asked for. Every open font
// holds its own copy of the face's tables (megabytes for a CJK face), so sizes share one font
// instead of opening one each. A handle is valid until the next get() of the same face and
// outline: callers take it, measure or render one piece of text, and let go.
class Fonts {
public:
    explicit Fonts(Engine& e) : e_(e) {}
    ~Fonts() { clear(); }
    void clear() {
        for (auto& [k, f] : open_)
            if (f.font) TTF_CloseFont(f.font);
        open_.clear();
        if (emoji_) TTF_CloseFont(emoji_);
        emoji_ = nullptr;
        emojiTried_ = false;
    }
    TTF_Font* get(const std::string& name, int px, int outline = 0) {
        px = std::clamp(px, 1, 2000);
        int face = faceIndex(name);
        if (face < 0) return nullptr;
        uint64_t key = ((uint64_t)face << 32) | (uint64_t)outline;
        auto it = open_.find(key);
        if (it == open_.end()) {
            TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), px, face);
            if (f && outline > 0) TTF_SetFontOutline(f, outline);
            it = open_.emplace(key, Open{f, px}).first;
        } else if (it->second.font && it->second.px != px) {
            TTF_SetFontSize(it->second.font, px);
            it->second.px = px;
        }
        return it->second.font;
    }

    // The colour emoji face, drawn where a language face has no glyph (a player's name with an
    // emoji); null when it is not installed. Its glyphs are bitmaps of one size, scaled to the
    // text's size when measured and drawn (emojiScale).
    TTF_Font* emoji() {
        if (!emojiTried_) {
            emojiTried_ = true;
            std::string file = findEmojiFont();
            if (!file.empty()) emoji_ = TTF_OpenFont(file.c_str(), kEmojiStrikePx);
            if (!emoji_)
                e_.log.info("text: no colour emoji font (install fonts-noto-color-emoji); emoji show as boxes");
        }
        return emoji_;
    }
    // Pixels of the emoji face's bitmaps per pixel of text at em size `px`.
    float emojiScale(int px) {
        TTF_Font* f = emoji();
        int h = f ? TTF_FontHeight(f) : 0;
        return h > 0 ? px * kEmojiHeightEm / (float)h : 0;
    }

    // `utf8` cut into runs drawn by one face: the language face `face`, or the emoji face for
    // characters the language face lacks and the emoji face has. Joiners, variation selectors,
    // skin tones and keycaps stay in the run of the character they belong to, so a sequence the
    // emoji face draws as one picture stays whole.
    struct Run {
        std::string text;
        bool emoji = false;
    };
    std::vector<Run> runs(TTF_Font* face, const std::string& utf8) {
        std::vector<Run> out;
        bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
        TTF_Font* em = ascii ? nullptr : emoji();
        if (!em || !face) {
            out.push_back({utf8, false});
            return out;
        }
        std::u32string cps = text::decodeUtf8(utf8);
        for (size_t i = 0; i < cps.size(); ++i) {
            char32_t c = cps[i];
            bool prevJoiner = i > 0 && cps[i - 1] == 0x200D;
            bool emojiStyle = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;  // asked for as a picture
            bool wantEmoji;
            if (attaches(c) && !out.empty()) wantEmoji = out.back().emoji;
            else if (prevJoiner && !out.empty() && out.back().emoji) wantEmoji = true;
            else if (!TTF_GlyphIsProvided32(em, c)) wantEmoji = false;
            else wantEmoji = emojiStyle || !TTF_GlyphIsProvided32(face, c);
            if (out.empty() || out.back().emoji != wantEmoji) out.push_back({"", wantEmoji});
            out.back().text += text::encodeUtf8(c);
        }
        return out;
    }
    // Characters that belong to the one before them.
    static bool attaches(char32_t c) {
        return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
               (c >= 0xE0020 && c <= 0xE007F);
    }

private:
    // The pixel size the emoji face is opened at (it picks its nearest bitmap size), and the
    // height an emoji is drawn at, in ems of the text around it.
    static constexpr int kEmojiStrikePx = 109;
    static constexpr float kEmojiHeightEm = 1.17f;

    static std::string findEmojiFont() {
        if (const char* env = std::getenv("GRIMPAW_EMOJI_FONT"); env && *env) return env;
        static const char* const files[] = {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                                            "/usr/share/fonts/noto/NotoColorEmoji.ttf",
                                            "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
                                            "/usr/local/share/fonts/NotoColorEmoji.ttf"};
        for (const char* f : files)
            if (std::ifstream(f).good()) return f;
        return {};
    }

    // The face of the collection for a font name. The expected order is JP, KR, SC, TC; the
    // family names are checked, so a collection in another order still gives the right face.
    int faceIndex(const std::string& name) {
        if (auto it = faces_.find(name); it != faces_.end()) return it->second;
        FontFace ff = e_.assets ? e_.assets->fontFace(name) : FontFace{};
        file_ = ff.file;
        int found = -1;
        if (file_.empty()) {
            e_.log.error("text: no Noto Sans CJK font found (install fonts-noto-cjk)");
        } else {
            static const char* region[] = {"JP", "KR", "SC", "TC"};
            const char* want = ff.index >= 0 && ff.index < 4 ? region[ff.index] : "JP";
            auto matches = [&](int idx) {
                TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), 12, idx);
                if (!f) return -1;
                const char* fam = TTF_FontFaceFamilyName(f);
                std::string family = fam ? fam : "";
                TTF_CloseFont(f);
                if (family.find("CJK") == std::string::npos) return 0;  // some other font: take it
                return family.find(std::string("CJK ") + want) != std::string::npos &&
                               family.find("Mono") == std::string::npos
                           ? 1 : 0;
            };
            int first = matches(ff.index);
            if (first == 1 || first == 0) found = ff.index;
            if (first == 0 && e_.assets && e_.assets->fontFile.find("CJK") != std::string::npos) {
                found = ff.index;
                for (int i = 0; i < 10; ++i)
                    if (matches(i) == 1) { found = i; break; }
            }
            if (first < 0) {
                if (TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), 12, 0)) { TTF_CloseFont(f); found = 0; }
                else e_.log.error("text: cannot open " + file_ + ": " + TTF_GetError());
            }
        }
        faces_[name] = found;
        return found;
    }

    Engine& e_;
    std::string file_;
    std::map<std::string, int> faces_;
    struct Open {
        TTF_Font* font = nullptr;
        int px = 0;
    };
    std::unordered_map<uint64_t, Open> open_;
    TTF_Font* emoji_ = nullptr;
    bool emojiTried_ = false;
};

class TtfMeasure : public text::Measure {
public:
    explicit TtfMeasure(Fonts& f) : fonts_(f) {}
    float width(const std::string& font, float size, const std::string& utf8) override {
        if (utf8.empty()) return 0;
        int px = std::max(1, (int)std::lround(size));
        std::string key = font;
        key += '\x1f';
        key += std::to_string(px);
        key += '\x1f';
        key += utf8;
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        if (cache_.size() > 50000) cache_.clear();
        float r = 0;
        if (TTF_Font* f = fonts_.get(font, px))
            for (auto& run : fonts_.runs(f, utf8)) {
                int w = 0, h = 0;
                if (!run.emoji) {
                    TTF_SizeUTF8(f, run.text.c_str(), &w, &h);
                    r += (float)w;
                } else if (TTF_SizeUTF8(fonts_.emoji(), run.text.c_str(), &w, &h) == 0) {
                    r += w * fonts_.emojiScale(px);
                }
            }
        cache_[key] = r;
        return r;
    }

private:
    Fonts& fonts_;
    std::unordered_map<std::string, float> cache_;
};

// ---------------- pixels ----------------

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

SDL_Surface* toArgb(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

// An ARGB8888 surface scaled down by `k` (0 < k <= 1) with area averaging: each new pixel is the
// mean of the source pixels it covers, weighted by their alpha, so bitmap glyphs stay smooth.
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

SDL_Color sdlColor(const Color& c, float alpha = 1) {
    Color k = c;
    k.a *= alpha;
    return {k.r8(), k.g8(), k.b8(), k.a8()};
}

// ---------------- the renderer ----------------

struct SvgInfo {
    std::string data;   // the file's text
    float w = 0, h = 0; // its own size in SVG units
    bool ok = false;
};

struct Raster {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    float scale = 1;    // pixels per SVG unit
    uint64_t lastFrame = 0;
};

struct LabelCache {
    uint64_t version = 0;
    float scale = 0;    // pixels per canvas unit it was rendered at
    float lastNeed = 0;
    int steady = 0;
    SDL_Texture* tex = nullptr;
    float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // texture bounds in raster pixels, box top-left = 0
    bool hasText = false;                       // something was drawn
    float tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;  // the drawn text's bounds, likewise
    uint64_t drawnFrame = 0;                    // the last frame it was drawn in, and where
    Vec2 drawnMin, drawnMax;                    // (canvas units, axis-aligned)
    text::Layout layout;
    uint64_t lastFrame = 0;
};

// Whether OpenGL can draw on a GPU here: a DRM render node (Mesa's drivers, NVIDIA's kernel
// driver) or NVIDIA's own device. Without one, Mesa draws OpenGL in software (llvmpipe), which
// maps about 100 MB (LLVM, its compiled shaders, its copies of every texture). A player's
// SDL_RENDER_DRIVER, when set, is followed instead.
bool gpuPresent() {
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
                // It draws an upright quad as a scaled blit of whole pixels, so the pieces of a
                // 9-sliced picture at a fractional scale would overlap or part by a pixel (light
                // seams): their corners go to whole pixels, and shared edges stay shared.
                snapToPixels_ = r_ != nullptr;
            }
            if (!r_)
                r_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
            if (!r_) r_ = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
            if (r_) {
                SDL_RendererInfo info;
                if (SDL_GetRendererInfo(r_, &info) == 0)
                    e_.log.info(std::string("renderer: ") + info.name);
            }
            SDL_DisplayMode mode;
            int display = SDL_GetWindowDisplayIndex(win);
            if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
                refresh_ = mode.refresh_rate;
        } else {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) r_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (!r_) e_.log.error(std::string("renderer: cannot create one: ") + SDL_GetError());
        int ow = w, oh = h;
        if (r_ && win) SDL_GetRendererOutputSize(r_, &ow, &oh);
        viewport.fit(ow, oh);
    }

    ~SdlRenderer() override {
        for (auto& [k, sc] : sprites_)
            for (auto& [step, r] : sc.rasters)
                if (r.tex) SDL_DestroyTexture(r.tex);
        for (auto& [k, l] : labels_)
            if (l.tex) SDL_DestroyTexture(l.tex);
        if (target_) SDL_DestroyTexture(target_);
        fonts_.clear();
        if (r_) SDL_DestroyRenderer(r_);
        if (surface_) SDL_FreeSurface(surface_);
        TTF_Quit();
    }

    bool ok() const { return r_ != nullptr; }

    void invalidate() override { invalid_ = true; }

    // ---- the frame ----

    void drawFrame(Engine& e) override {
        if (!r_) return;
        ++frame_;
        int ow = viewport.outW, oh = viewport.outH;
        if (window_) SDL_GetRendererOutputSize(r_, &ow, &oh);
        if (ow != viewport.outW || oh != viewport.outH) viewport.fit(ow, oh);
        // In a window, a frame that would look exactly like the one on screen is not drawn
        // again: an idle menu then costs a walk of the hierarchy per frame, not a full redraw.
        // The window reports when it lost its contents (invalidate); as a safety net for window
        // systems that do not, the screen is still redrawn every few seconds.
        if (window_) {
            uint64_t sig = signature(e);
            uint64_t now = SDL_GetTicks64();
            if (sig == lastSignature_ && !invalid_ && now - lastFullDraw_ < 3000) {
                pace();
                return;
            }
            lastSignature_ = sig;
            lastFullDraw_ = now;
            invalid_ = false;
        }
        if (window_) ensureTarget();
        if (target_) SDL_SetRenderTarget(r_, target_);
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);  // the letterbox bars
        SDL_RenderClear(r_);
        SDL_Rect canvas{(int)std::floor(viewport.offX), (int)std::floor(viewport.offY),
                        (int)std::ceil(kCanvasW * viewport.scale), (int)std::ceil(kCanvasH * viewport.scale)};
        SDL_SetRenderDrawColor(r_, 11, 12, 34, 255);  // night ink under the canvas
        SDL_RenderFillRect(r_, &canvas);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        clip_ = canvas;
        SDL_RenderSetClipRect(r_, &clip_);
        caretShown = false;
        for (auto& s : e.scenes)
            for (auto& root : s->roots) drawTree(root.get(), 1.f);
        SDL_RenderSetClipRect(r_, nullptr);
        if (target_) {
            SDL_SetRenderTarget(r_, nullptr);
            SDL_RenderCopy(r_, target_, nullptr, nullptr);
        }
        SDL_RenderPresent(r_);
        if (window_) pace();
        evict();
    }

    Image8 capture() override {
        Image8 img;
        if (!r_) return img;
        img.w = viewport.outW;
        img.h = viewport.outH;
        img.rgba.assign((size_t)img.w * img.h * 4, 0);
        if (surface_) {
            SDL_LockSurface(surface_);
            for (int y = 0; y < img.h && y < surface_->h; ++y)
                std::memcpy(&img.rgba[(size_t)y * img.w * 4], (uint8_t*)surface_->pixels + y * surface_->pitch,
                            (size_t)std::min(img.w, surface_->w) * 4);
            SDL_UnlockSurface(surface_);
        } else {
            if (target_) SDL_SetRenderTarget(r_, target_);
            SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.w * 4);
            if (target_) SDL_SetRenderTarget(r_, nullptr);
        }
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the frame is opaque
        return img;
    }

    bool savePNG(const std::string& path) override {
        Image8 img = capture();
        if (img.w == 0) return false;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.w, img.h, 32, img.w * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        bool ok = IMG_SavePNG(s, path.c_str()) == 0;
        if (!ok) e_.log.error("screenshot: cannot write " + path + ": " + IMG_GetError());
        SDL_FreeSurface(s);
        return ok;
    }

    std::vector<uint8_t> captureJPEG(int quality) override {
        Image8 img = capture();
        std::vector<uint8_t> out;
        if (img.w == 0) return out;
        tjhandle tj = tjInitCompress();
        if (!tj) return out;
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        if (tjCompress2(tj, img.rgba.data(), img.w, img.w * 4, img.h, TJPF_RGBA, &buf, &size, TJSAMP_420,
                        std::clamp(quality, 1, 100), TJFLAG_FASTDCT) == 0)
            out.assign(buf, buf + size);
        else
            e_.log.error(std::string("capture: JPEG encoding failed: ") + tjGetErrorStr2(tj));
        if (buf) tjFree(buf);
        tjDestroy(tj);
        return out;
    }

    void preloadSprite(const std::string& name, float w, float h) override {
        const SvgInfo* svg = info(name);
        if (!svg || !r_) return;
        float s = std::max(w / svg->w, h / svg->h) * viewport.scale;
        raster(name, s, true);
    }

    void preloadFont(const std::string& name) override {
        fonts_.get(name, std::max(1, (int)std::lround(36 * viewport.scale)));
    }

    bool fontCovers(const std::string& fontName, const std::string& utf8, std::string* missing) override {
        text::Style base;
        base.font = fontName;
        bool all = true;
        std::set<char32_t> seen;
        for (auto& sp : text::parseRich(utf8, base)) {
            if (sp.newline) continue;
            TTF_Font* f = fonts_.get(sp.style.font, 32);
            TTF_Font* em = fonts_.emoji();
            for (char32_t c : text::decodeUtf8(sp.text)) {
                if (c < 0x20 || c == 0x7f || c == ' ' || c == 0x3000 || c == 0x200B || Fonts::attaches(c)) continue;
                if (f && TTF_GlyphIsProvided32(f, c)) continue;
                if (em && TTF_GlyphIsProvided32(em, c)) continue;  // drawn by the emoji face
                all = false;
                if (missing && seen.insert(c).second) *missing += text::encodeUtf8(c);
            }
        }
        return all;
    }

    // Touch areas read pictures on the CPU, as they do with no renderer at all.
    int spriteAlpha(const std::string& name, float u, float v) override {
        return e_.assets ? e_.assets->pictures().alpha(name, u, v) : -1;
    }

    bool drawnTextBounds(const Label& l, Vec2* min, Vec2* max) override {
        auto it = labels_.find(l.serial());
        if (it == labels_.end() || !it->second.hasText || it->second.drawnFrame != frame_ || frame_ == 0) return false;
        *min = it->second.drawnMin;
        *max = it->second.drawnMax;
        return true;
    }

    std::vector<DrawnLine> drawnLines(const Label& l) override {
        std::vector<DrawnLine> out;
        auto it = labels_.find(l.serial());
        if (it == labels_.end() || it->second.drawnFrame != frame_ || frame_ == 0) return out;
        for (auto& line : it->second.layout.lines) {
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
        const SvgInfo* svg = info(img.sprite.name);
        if (!svg) return;
        float ws = std::max(m.scaleX(), m.scaleY());
        if (ws < 1e-4f || t.size.x <= 0 || t.size.y <= 0) return;
        float px = viewport.scale * ws;  // pixels per canvas unit here
        if (img.type == ImageType::Sliced && img.borders.any()) {
            // The picture's own units are canvas units: each border keeps its size, the bands
            // between them stretch (the same mapping the touch areas use).
            Raster* r = raster(img.sprite.name, px);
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
            Raster* r = raster(img.sprite.name, f * px);
            if (r) quad(r->tex, m, x0, y0, x1, y1, 0, 0, 1, 1, c);
            return;
        }
        float s = std::max(t.size.x / svg->w, t.size.y / svg->h) * px;
        Raster* r = raster(img.sprite.name, s);
        if (r) quad(r->tex, m, x0, y0, x1, y1, 0, 0, 1, 1, c);
    }

    const SvgInfo* info(const std::string& name) {
        auto it = svgs_.find(name);
        if (it == svgs_.end()) {
            SvgInfo si;
            std::string path = e_.assets ? e_.assets->spritePath(name) : name;
            std::ifstream f(path, std::ios::binary);
            if (f) {
                std::stringstream ss;
                ss << f.rdbuf();
                si.data = ss.str();
                si.ok = svgSize(si.data, &si.w, &si.h);
                if (!si.ok) {
                    // The size the rasteriser itself gives the picture.
                    SDL_RWops* rw = SDL_RWFromConstMem(si.data.data(), (int)si.data.size());
                    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
                    if (rw) SDL_RWclose(rw);
                    if (s) {
                        si.w = (float)s->w;
                        si.h = (float)s->h;
                        si.ok = si.w > 0 && si.h > 0;
                        SDL_FreeSurface(s);
                    }
                }
            }
            if (!si.ok) e_.log.error("picture: cannot read " + path);
            it = svgs_.emplace(name, std::move(si)).first;
        }
        return it->second.ok ? &it->second : nullptr;
    }

    // The picture rasterised at (at least) `scale` pixels per SVG unit, from the cache. A size
    // asked for in passing (a sprite growing or shrinking under a tween) is drawn from the nearest
    // raster already made; it is rasterised once it has been asked for on a few frames.
    Raster* raster(const std::string& name, float scale, bool now = false) {
        const SvgInfo* svg = info(name);
        if (!svg || scale <= 0) return nullptr;
        scale = std::min(scale, kMaxRaster / std::max(svg->w, svg->h));
        int step = (int)std::ceil(std::log2(scale) * 8 - 1e-3);  // steps of 2^(1/8)
        SpriteCache& sc = sprites_[name];
        if (auto it = sc.rasters.find(step); it != sc.rasters.end()) {
            it->second.lastFrame = frame_;
            return it->second.tex ? &it->second : nullptr;
        }
        if (!now && !sc.rasters.empty()) {
            auto& [lastFrame, frames] = sc.asked[step];
            if (lastFrame != frame_) {
                lastFrame = frame_;
                ++frames;
            }
            if (frames < 4) {
                auto up = sc.rasters.upper_bound(step);  // the next larger one, else the largest
                Raster& r = up != sc.rasters.end() ? up->second : std::prev(up)->second;
                r.lastFrame = frame_;
                return r.tex ? &r : nullptr;
            }
        }
        sc.asked.erase(step);
        Raster r;
        float s = std::exp2(step / 8.f);
        r.scale = s;
        r.lastFrame = frame_;
        int w = std::max(1, (int)std::ceil(svg->w * s)), h = std::max(1, (int)std::ceil(svg->h * s));
        SDL_RWops* rw = SDL_RWFromConstMem(svg->data.data(), (int)svg->data.size());
        SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (surf) {
            r.w = surf->w;
            r.h = surf->h;
            r.tex = SDL_CreateTextureFromSurface(r_, surf);
            if (r.tex) {
                SDL_SetTextureBlendMode(r.tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(r.tex, SDL_ScaleModeLinear);
            }
            SDL_FreeSurface(surf);
        }
        if (!r.tex) e_.log.error("picture: cannot rasterise " + name + ": " + SDL_GetError());
        Raster& slot = sc.rasters[step];
        slot = r;
        return slot.tex ? &slot : nullptr;
    }

    // ---- labels ----

    text::Box boxOf(const GameObject* o, const Label& l, float s) const {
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
    static uint64_t labelVersion(const Label& l) {
        uint64_t h = l.version();
        h ^= std::hash<float>{}(l.lineSpacing) * 31 + (l.shrinkToFit ? 0x9e3779b97f4a7c15ull : 0);
        h ^= std::hash<float>{}(l.outline.r * 3 + l.outline.g * 5 + l.outline.b * 7) << 1;
        return h;
    }

    void renderLabel(const GameObject* o, const Label& l, float s, LabelCache& c) {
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
                        glyphRenders += runChars;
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
                            glyphRenders += runChars;
                            if (so) parts.push_back({so, ix - outline, top - outline});
                        }
                    f = fonts_.get(p.style.font, px);
                    SDL_Surface* sf = toArgb(TTF_RenderUTF8_Blended(f, run.text.c_str(), sdlColor(p.style.color)));
                    glyphRenders += runChars;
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
    }

    // Narrows the text's bounds to its ink: the pixels of the composed text that show.
    static void inkBounds(SDL_Surface* s, LabelCache& c) {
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

    void drawLabel(GameObject* o, const Label& l, const Affine& m, float alpha) {
        float ws = std::max(m.scaleX(), m.scaleY());
        if (ws < 1e-4f) return;
        float need = viewport.scale * ws;
        LabelCache& c = labels_[l.serial()];
        c.lastFrame = frame_;
        uint64_t v = labelVersion(l);
        bool render = c.version != v || c.scale <= 0;
        if (!render) {
            // Growing past the rendering, or shrinking well below it, renders again; a scale that
            // has settled slightly off the rendering renders once more, sharp.
            if (need > c.scale * 1.0001f || need < c.scale / 1.3f) render = true;
            c.steady = std::fabs(need - c.lastNeed) < need * 1e-4f ? c.steady + 1 : 0;
            if (!render && c.steady == 10 && std::fabs(need / c.scale - 1) > 1e-3f) render = true;
        }
        bool growing = c.scale > 0 && need > c.scale && c.version == v;
        c.lastNeed = need;
        // A label growing under a tween most likely grows to its full size: render ahead of it.
        if (render) renderLabel(o, l, growing ? std::max(need * 1.2f, std::min(viewport.scale, need * 4)) : need, c);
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
                    float side = kCanvasW / 2 - kSideMargin;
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

    void drawCaret(GameObject* o, const Label& l, const Affine& m, float alpha, LabelCache& c, InputField& f) {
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
        if (on) quad(nullptr, m, x, y0, x + 3, y1, 0, 0, 1, 1, col);
        // Where the IME puts its candidate window: just below the caret, in output pixels.
        Vec2 p0 = viewport.toPixels(m.apply({x, y1})), p1 = viewport.toPixels(m.apply({x + 3, y0}));
        caretShown = true;
        caretRect = {(int)std::min(p0.x, p1.x), (int)std::min(p0.y, p1.y), (int)std::fabs(p1.x - p0.x) + 1,
                     (int)std::fabs(p1.y - p0.y) + 1};
    }

    // ---- housekeeping ----

    // A hash of everything a frame shows: each drawn object's placement, tint and picture or
    // text, in drawing order, and the output size.
    uint64_t signature(Engine& e) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void* p, size_t n) {
            auto* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
        };
        auto mixf = [&](float f) { mix(&f, sizeof f); };
        auto mixs = [&](const std::string& str) {
            mix(str.data(), str.size());
            mixf((float)str.size());
        };
        mixf((float)viewport.outW);
        mixf((float)viewport.outH);
        std::function<void(GameObject*, float)> walk = [&](GameObject* o, float alpha) {
            if (!o->activeSelf() || o->destroyed()) return;
            alpha *= o->alpha;
            if (alpha <= 0.002f) return;
            auto* img = o->get<Image>();
            auto* lab = o->get<Label>();
            auto* field = o->get<InputField>();
            auto* sv = o->get<ScrollView>();
            if ((img && img->enabled) || (lab && lab->enabled) || sv) {
                Affine m = o->worldMatrix();
                float v[] = {m.a, m.b, m.c, m.d, m.tx, m.ty, alpha, o->t.size.x, o->t.size.y, o->t.pivot.x, o->t.pivot.y};
                mix(v, sizeof v);
                mix(&o, sizeof o);
            }
            if (img && img->enabled) {
                mixs(img->sprite.name);
                float c[] = {img->color.r, img->color.g, img->color.b, img->color.a, img->borders.left,
                             img->borders.bottom, img->borders.right, img->borders.top, (float)img->type,
                             (float)img->preserveAspect};
                mix(c, sizeof c);
            }
            if (lab && lab->enabled) {
                uint64_t ver = lab->version();
                mix(&ver, sizeof ver);
                float c[] = {(float)lab->visibleChars, lab->lineSpacing, (float)lab->shrinkToFit, lab->outline.r,
                             lab->outline.g, lab->outline.b, lab->outline.a};
                mix(c, sizeof c);
            }
            if (field) {
                mixf(field->focused ? 1.f : 0.f);
                mixs(field->text);
                mixs(field->composition);
                mixf((float)field->compositionCursor);
            }
            if (sv) mixf(sv->scroll);
            for (auto& c : o->children()) walk(c.get(), alpha);
        };
        for (auto& sc : e.scenes)
            for (auto& root : sc->roots) walk(root.get(), 1.f);
        return h;
    }

    void ensureTarget() {
        if (!SDL_RenderTargetSupported(r_)) return;
        if (target_ && targetW_ == viewport.outW && targetH_ == viewport.outH) return;
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, viewport.outW, viewport.outH);
        targetW_ = viewport.outW;
        targetH_ = viewport.outH;
    }

    // Without a working vsync, keep to the display's rate instead of spinning.
    // Frames are due at whole multiples of the display's interval (not whole milliseconds, which
    // would run a 60 Hz display at 66 frames a second); a frame that came late starts the count
    // afresh rather than hurrying the next ones.
    void pace() {
        using PaceClock = std::chrono::steady_clock;
        auto interval = std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(1.0 / std::max(30, refresh_)));
        auto now = PaceClock::now();
        nextFrame_ += interval;
        if (nextFrame_ < now || nextFrame_ > now + interval) nextFrame_ = now;
        else std::this_thread::sleep_until(nextFrame_);
    }

    void evict() {
        if (frame_ % 120 != 0) return;
        for (auto it = labels_.begin(); it != labels_.end();) {
            if (frame_ - it->second.lastFrame > 600) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = labels_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [name, sc] : sprites_) {
            for (auto it = sc.rasters.begin(); it != sc.rasters.end();) {
                if (frame_ - it->second.lastFrame > 1800) {
                    if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                    it = sc.rasters.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto it = sc.asked.begin(); it != sc.asked.end();)
                it = frame_ - it->second.first > 120 ? sc.asked.erase(it) : std::next(it);
        }
    }

    Engine& e_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    int refresh_ = 60;
    std::chrono::steady_clock::time_point nextFrame_{};  // when the next frame is due
    bool snapToPixels_ = false;  // quads' corners on whole output pixels (the window's software renderer)
    uint64_t lastSignature_ = 0, lastFullDraw_ = 0;
    bool invalid_ = true;
    uint64_t frame_ = 0;
    SDL_Rect clip_{};
    Fonts fonts_;
    TtfMeasure measure_;
    std::map<std::string, SvgInfo> svgs_;
    struct SpriteCache {
        std::map<int, Raster> rasters;                          // by size step
        std::map<int, std::pair<uint64_t, int>> asked;          // step -> last frame, frames asked
    };
    std::unordered_map<std::string, SpriteCache> sprites_;
    std::unordered_map<uint64_t, LabelCache> labels_;
};

}  // namespace

std::unique_ptr<Renderer> makeSdlRenderer(Engine& e, void* sdlWindow, int w, int h) {
    auto r = std::make_unique<SdlRenderer>(e, (SDL_Window*)sdlWindow, w, h);
    if (!r->ok()) return nullptr;
    return r;
}

}  // namespace gp
