// Pictures read on the CPU, without a renderer: a picture's own size and the alpha of its pixels,
// for touch areas that take touches only where the picture is opaque. The answers are the same
// whether anything is drawn or not (a headless run, a replay, the window), as the renderer asks
// the same cache.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace gp {

class Assets;

// The size the document's root <svg> element gives the picture (read as XML), in plain numbers
// or px (what the rasteriser takes as its size); false when the text is not XML with an <svg>
// root, or width or height is missing or in other units.
bool svgSize(const std::string& svg, float* w, float* h);
// The picture's own size: the <svg> element's (svgSize), else the size the rasteriser gives it
// (a picture sized by its viewBox); false when neither gives one.
bool svgOwnSize(const std::string& svg, float* w, float* h);

class Pictures {
public:
    explicit Pictures(const Assets& assets) : assets_(assets) {}
    // The picture's own size (its units are canvas units); false when it cannot be read.
    bool size(const std::string& name, float* w, float* h);
    // Pixel alpha (0..255) at u, v in 0..1 from the picture's top-left, rasterised at its own
    // size on first use and cached per picture and size; 0 outside the picture, -1 when it
    // cannot be read.
    int alpha(const std::string& name, float u, float v);

private:
    struct Info {
        float w = 0, h = 0;
        bool ok = false;
    };
    struct Mask {
        int w = 0, h = 0;
        std::vector<uint8_t> a;
    };
    const Info& info(const std::string& name);
    std::string read(const std::string& name) const;
    const Assets& assets_;
    std::map<std::string, Info> infos_;
    std::map<std::tuple<std::string, int, int>, Mask> masks_;  // picture, raster width, height
};

}  // namespace gp
