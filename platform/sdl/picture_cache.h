// The renderer's picture cache (internal to platform/): each SVG read once, and rasterised into
// textures at the pixel sizes it is drawn, in steps of 2^(1/8) so a growing sprite is not
// rasterised every frame. Textures not drawn for a while are let go.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace gp {

class Engine;

// A picture's text and its own size (SVG units, which are canvas units).
struct SvgInfo {
    std::string data;    // the file's text
    float w = 0, h = 0;  // its own size in SVG units
    bool ok = false;
};

// One rasterisation of a picture.
struct Raster {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    float scale = 1;  // pixels per SVG unit
    uint64_t lastFrame = 0;
};

class PictureCache {
public:
    // `r` makes the textures; it must outlive the cache.
    PictureCache(Engine& e, SDL_Renderer* r) : e_(e), r_(r) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture `name` (a sprite name, or a path without assets), read on first use; null
    // when it cannot be read or has no size (logged once).
    const SvgInfo* info(const std::string& name);

    // The picture rasterised at (at least) `scale` pixels per SVG unit (capped so no side passes
    // kMaxRaster), from the cache; `frame` is the renderer's frame count, for eviction. A size
    // asked for in passing (a sprite growing or shrinking under a tween) is drawn from the
    // nearest raster already made; it is rasterised once it has been asked for on a few frames,
    // or at once with `now` (preloading). Null when the picture cannot be read or rasterised.
    Raster* raster(const std::string& name, float scale, uint64_t frame, bool now = false);

    // Lets go of rasters not drawn for a while; call once a frame.
    void evict(uint64_t frame);

private:
    static constexpr int kStepsPerOctave = 8;            // raster sizes per doubling
    static constexpr int kFramesBeforeNewSize = 4;       // frames a new size is asked for before it is made
    static constexpr uint64_t kEvictEveryFrames = 120;   // how often eviction looks
    static constexpr uint64_t kKeepRasterFrames = 1800;  // a raster not drawn for this long goes
    static constexpr uint64_t kKeepAskedFrames = 120;    // a size not asked for this long is forgotten

    struct SpriteCache {
        std::map<int, Raster> rasters;                  // by size step
        std::map<int, std::pair<uint64_t, int>> asked;  // step -> last frame, frames asked
    };
    Engine& e_;
    SDL_Renderer* r_;
    std::map<std::string, SvgInfo> svgs_;
    std::unordered_map<std::string, SpriteCache> sprites_;
};

}  // namespace gp
