// Pictures read on the CPU: their own size and the alpha of their pixels, for the touch areas'
// alpha hit tests (the renderer forwards its own questions here, so the answers never depend on
// whether anything is drawn).
#include "platform/render/pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/storage/assets.h"

namespace gp {

namespace {

// The picture rasterised at w x h pixels (0 x 0: its own size), as ARGB8888; null on failure.
SDL_Surface* rasterise(const std::string& svg, int w, int h) {
    // The stream reads from the string's own memory, so `svg` has to stay alive and unchanged
    // until the surface is back.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), (int)svg.size());
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    // The loader leaves its source open, so the stream is closed here whether or not a surface
    // came out.
    if (rw) SDL_RWclose(rw);
    // With one fixed format, alpha() can read each pixel as a 32-bit value with its alpha in the
    // top eight bits.
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

}  // namespace

Pictures& Assets::pictures() {
    if (!pictures_) pictures_ = std::make_shared<Pictures>(*this);
    return *pictures_;
}

bool svgSize(const std::string& svg, float* w, float* h) {
    pugi::xml_document doc;
    if (!doc.load_buffer(svg.data(), svg.size())) return false;
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "svg") return false;
    auto length = [&](const char* name, float* out) {
        const char* v = root.attribute(name).value();
        char* e = nullptr;
        float f = std::strtof(v, &e);
        std::string_view unit(e);
        // A missing attribute reads as an empty string, from which strtof takes nothing, so `e ==
        // v`. "120" and "120px" both pass as 120, while "100%" and "10mm" are refused for their
        // unit.
        if (e == v || !(unit.empty() || unit == "px") || f <= 0) return false;
        *out = f;
        return true;
    };
    return length("width", w) && length("height", h);
}

bool svgOwnSize(const std::string& svg, float* w, float* h) {
    if (svgSize(svg, w, h)) return true;
    SDL_Surface* s = rasterise(svg, 0, 0);
    if (!s) return false;
    *w = (float)s->w;
    *h = (float)s->h;
    SDL_FreeSurface(s);
    return *w > 0 && *h > 0;
}

std::string Pictures::read(const std::string& name) const {
    std::ifstream f(assets_.spritePath(name), std::ios::binary);
    if (!f) return {};
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const Pictures::Info& Pictures::info(const std::string& name) {
    auto it = infos_.find(name);
    if (it != infos_.end()) return it->second;
    Info i;
    std::string svg = read(name);
    // A failure is stored too, with `ok` false, so an unreadable picture is not read from disk
    // again.
    i.ok = !svg.empty() && svgOwnSize(svg, &i.w, &i.h);
    // A std::map keeps its elements in place, so the returned reference stays valid while other
    // pictures are added.
    return infos_.emplace(name, i).first->second;
}

bool Pictures::size(const std::string& name, float* w, float* h) {
    const Info& i = info(name);
    if (!i.ok) return false;
    *w = i.w;
    *h = i.h;
    return true;
}

int Pictures::alpha(const std::string& name, float u, float v) {
    auto key = std::make_tuple(name, 0, 0);
    auto it = masks_.find(key);
    if (it == masks_.end()) {
        Mask m;
        std::string svg = read(name);
        if (SDL_Surface* s = svg.empty() ? nullptr : rasterise(svg, 0, 0)) {
            m.w = s->w;
            m.h = s->h;
            m.a.resize((size_t)m.w * m.h);
            SDL_LockSurface(s);
            for (int y = 0; y < m.h; ++y) {
                // Rows lie `pitch` bytes apart, which can be more than four bytes per pixel of
                // width, so the row is found in bytes before the cast.
                auto* row = (const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch);
                for (int x = 0; x < m.w; ++x) m.a[(size_t)y * m.w + x] = (uint8_t)(row[x] >> 24);
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
        // An unreadable picture leaves an empty mask here, and its zero width gives -1 now and on
        // later calls.
        it = masks_.emplace(key, std::move(m)).first;
    }
    const Mask& m = it->second;
    if (m.w == 0) return -1;
    if (u < 0 || v < 0 || u > 1 || v > 1) return 0;
    // At exactly 1 the product is one past the last pixel: with a width of 100, 0.5 gives column
    // 50 and 1 gives 100, held to 99.
    int x = std::min(m.w - 1, (int)(u * m.w)), y = std::min(m.h - 1, (int)(v * m.h));
    return m.a[(size_t)y * m.w + x];
}

}  // namespace gp
