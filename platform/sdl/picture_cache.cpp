// The renderer's picture cache: SVGs read once, rasterised per size step, evicted when unused.
#include "platform/sdl/picture_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/storage/assets.h"
#include "platform/core/engine.h"
#include "platform/render/pictures.h"
#include "platform/sdl/render_sdl.h"

namespace gp {

PictureCache::~PictureCache() {
    for (auto& [k, sc] : sprites_)
        for (auto& [step, r] : sc.rasters)
            if (r.tex) SDL_DestroyTexture(r.tex);
}

// A picture that fails is stored as well, with ok false, so later calls return null without
// opening the file or logging again. Entries are not erased while the cache lives and a map's
// nodes do not move, so the returned pointer stays good as other pictures are added.
const SvgInfo* PictureCache::info(const std::string& name) {
    auto it = svgs_.find(name);
    if (it == svgs_.end()) {
        SvgInfo si;
        std::string path = e_.assets ? e_.assets->spritePath(name) : name;
        std::ifstream f(path, std::ios::binary);
        if (f) {
            std::stringstream ss;
            ss << f.rdbuf();
            si.data = ss.str();
            si.ok = svgOwnSize(si.data, &si.w, &si.h);
        }
        if (!si.ok) e_.log.error("picture: cannot read " + path);
        it = svgs_.emplace(name, std::move(si)).first;
    }
    return it->second.ok ? &it->second : nullptr;
}

Raster* PictureCache::raster(const std::string& name, float scale, uint64_t frame, bool now) {
    const SvgInfo* svg = info(name);
    if (!svg || scale <= 0) return nullptr;
    scale = std::min(scale, kMaxRaster / std::max(svg->w, svg->h));
    // Rounded up, so the raster is normally drawn at its size or slightly shrunk: scale 1.5 gives
    // 4.68, step 5, which is 1.54 pixels per unit. The small subtraction keeps a scale that sits
    // on a step there despite float error: scale 2 gives step 8, not 9.
    int step = (int)std::ceil(std::log2(scale) * kStepsPerOctave - 1e-3);
    SpriteCache& sc = sprites_[name];
    // A raster that failed is found here too and gives null, without another attempt for as long
    // as it stays in the map.
    if (auto it = sc.rasters.find(step); it != sc.rasters.end()) {
        it->second.lastFrame = frame;
        return it->second.tex ? &it->second : nullptr;
    }
    if (!now && !sc.rasters.empty()) {
        auto& [lastFrame, frames] = sc.asked[step];
        // Counts frames, not calls: several objects drawing the picture at this size in one frame
        // add one.
        if (lastFrame != frame) {
            lastFrame = frame;
            ++frames;
        }
        if (frames < kFramesBeforeNewSize) {
            // The step itself is not in the map, so upper_bound gives the next larger raster. The
            // map is not empty here, so std::prev is valid when there is no larger one.
            auto up = sc.rasters.upper_bound(step);  // the next larger one, else the largest
            Raster& r = up != sc.rasters.end() ? up->second : std::prev(up)->second;
            r.lastFrame = frame;
            return r.tex ? &r : nullptr;
        }
    }
    sc.asked.erase(step);
    Raster r;
    // Taken from the step rather than the scale asked for, so the raster suits every scale that
    // rounds to this step.
    float s = std::exp2(step / (float)kStepsPerOctave);
    r.scale = s;
    r.lastFrame = frame;
    int w = std::max(1, (int)std::ceil(svg->w * s)), h = std::max(1, (int)std::ceil(svg->h * s));
    // The stream reads the picture's text in place, and the SVG loader does not close it, so it is
    // closed here whether or not loading worked.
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

void PictureCache::evict(uint64_t frame) {
    if (frame % kEvictEveryFrames != 0) return;
    for (auto& [name, sc] : sprites_) {
        for (auto it = sc.rasters.begin(); it != sc.rasters.end();) {
            // Looked at only on multiples of kEvictEveryFrames, so a raster last drawn in frame
            // 600 is still kept at 2400 (exactly 1800 frames) and goes at 2520.
            if (frame - it->second.lastFrame > kKeepRasterFrames) {
                if (it->second.tex) SDL_DestroyTexture(it->second.tex);
                it = sc.rasters.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sc.asked.begin(); it != sc.asked.end();)
            it = frame - it->second.first > kKeepAskedFrames ? sc.asked.erase(it) : std::next(it);
    }
}

}  // namespace gp
