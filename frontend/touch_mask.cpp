#include "frontend/touch_mask.h"

#include <algorithm>
#include <cmath>

#include "platform/storage/assets.h"
#include "platform/core/engine.h"
#include "platform/render/pictures.h"

namespace grimpaw {

const gp::Surface<TouchMask> TouchMask::kSurface{};

void TouchMask::Awake() { image = gameObject->get<gp::Image>(); }

gp::Vec2 TouchMask::slicedToPicture(float lx, float ly, float w, float h, float tw, float th,
                                      const gp::SliceBorders& b) {
    return {gp::slicedToPictureAxis(lx, w, tw, b.left, b.right), gp::slicedToPictureAxis(ly, h, th, b.bottom, b.top)};
}

bool TouchMask::IsRaycastLocationValid(gp::Vec2 p) {
    auto& e = gp::E();
    // No image to test against: the rectangle decides. The picture's pixels are read on the
    // CPU, so a headless run (nothing drawn) and a window answer alike.
    if (!image || !e.assets) return true;
    gp::Pictures& pictures = e.assets->pictures();
    sprite = image->sprite;
    float tw = 0, th = 0;
    if (!sprite || !pictures.size(sprite.name, &tw, &th) || pictures.alpha(sprite.name, 0.5f, 0.5f) < 0) {
        // The picture cannot be read: stop filtering (the rectangle decides from now on).
        e.log.error("Mask texture not readable, set your sprite to Texture Type 'Advanced' and check 'Read/Write Enabled'");
        enabled = false;
        e.log.error("RaycastMask: the picture '" + sprite.name + "' of " + gameObject->path() + " cannot be read");
        return false;
    }
    const auto& t = gameObject->t;
    float w = t.size.x, h = t.size.y;
    if (w <= 0 || h <= 0) return false;
    gp::Vec2 local = gameObject->worldMatrix().inverse().apply(p);
    float lx = local.x + t.pivot.x * w, ly = local.y + t.pivot.y * h;  // from the bottom-left corner
    gp::Vec2 tex;
    if (image->type == gp::ImageType::Sliced && image->borders.any()) {
        tex = slicedToPicture(lx, ly, w, h, tw, th, image->borders);
    } else if (image->preserveAspect) {
        // The picture is drawn centred at its own proportions inside the rectangle.
        float f = std::min(w / tw, h / th);
        float dx = (w - tw * f) / 2, dy = (h - th * f) / 2;
        tex = {(lx - dx) / f, (ly - dy) / f};
    } else {
        tex = {tw * lx / w, th * ly / h};
    }
    // Whole picture units, from the top-left as pictures are stored.
    float u = std::floor(tex.x) / tw, v = 1 - (std::floor(tex.y) + 1) / th;
    return pictures.alpha(sprite.name, u, v) > 0;
}

}  // namespace grimpaw
