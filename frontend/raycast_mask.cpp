#include "frontend/raycast_mask.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"

namespace grimpaw {

void RaycastMask::Awake() { _image = gameObject->get<gp::Image>(); }

namespace {
// One axis of the 9-slice mapping: rectangle length `len`, picture length `tex`, corner `b` in
// the picture drawn `bd` long in the rectangle.
float sliceAxis(float l, float len, float tex, float b, float bd) {
    if (l < bd) return bd > 0 ? l * b / bd : 0;
    if (l <= len - bd) {
        float band = len - 2 * bd;
        return band > 0 ? b + (l - bd) / band * (tex - 2 * b) : b;
    }
    return bd > 0 ? tex - (len - l) * b / bd : tex;
}
}  // namespace

gp::Vec2 RaycastMask::slicedToPicture(float lx, float ly, float w, float h, float tw, float th, float border) {
    float b = std::min(border, std::min(tw, th) * 0.5f);
    float k = std::min({1.f, w / (2 * b), h / (2 * b)});
    return {sliceAxis(lx, w, tw, b, b * k), sliceAxis(ly, h, th, b, b * k)};
}

bool RaycastMask::IsRaycastLocationValid(gp::Vec2 p) {
    auto& e = gp::E();
    // Nothing drawn to test against (no image, or an engine that draws nothing): the rectangle
    // decides.
    if (!_image || !e.renderer) return true;
    _sprite = _image->sprite;
    float tw = 0, th = 0;
    if (!_sprite || !e.renderer->spriteSize(_sprite.name, &tw, &th) ||
        e.renderer->spriteAlpha(_sprite.name, 0.5f, 0.5f) < 0) {
        // The picture cannot be read: stop filtering (the rectangle decides from now on).
        e.log.error("Mask texture not readable, set your sprite to Texture Type 'Advanced' and check 'Read/Write Enabled'");
        enabled = false;
        e.log.error("RaycastMask: the picture '" + _sprite.name + "' of " + gameObject->path() + " cannot be read");
        return false;
    }
    const auto& t = gameObject->t;
    float w = t.size.x, h = t.size.y;
    if (w <= 0 || h <= 0) return false;
    gp::Vec2 local = gameObject->worldMatrix().inverse().apply(p);
    float lx = local.x + t.pivot.x * w, ly = local.y + t.pivot.y * h;  // from the bottom-left corner
    gp::Vec2 tex;
    if (_image->type == gp::ImageType::Sliced && _image->border > 0) {
        tex = slicedToPicture(lx, ly, w, h, tw, th, _image->border);
    } else if (_image->preserveAspect) {
        // The picture is drawn centred at its own proportions inside the rectangle.
        float f = std::min(w / tw, h / th);
        float dx = (w - tw * f) / 2, dy = (h - th * f) / 2;
        tex = {(lx - dx) / f, (ly - dy) / f};
    } else {
        tex = {tw * lx / w, th * ly / h};
    }
    // Whole picture units, from the top-left as pictures are stored.
    float u = std::floor(tex.x) / tw, v = 1 - (std::floor(tex.y) + 1) / th;
    return e.renderer->spriteAlpha(_sprite.name, u, v) > 0;
}

}  // namespace grimpaw
