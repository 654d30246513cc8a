#include "run/offscreen_removal.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"

namespace grimpaw {

const gp::Surface<Autpiture> Autpiture::kSurface{};

namespace {

// Limits within which certainlyOn's margins hold (canvas units): the rounding of the corners'
// places stays far below kMargin while places and sides stay under kFar.
constexpr float kMargin = 1;
constexpr float kFar = 1e5f;

// Whether the rectangle is plainly on screen, asked without the object's own turn worked out:
// its pivot (a point of the rectangle) lies on the canvas with a margin to spare, and one of
// its sides reaches at least kMargin on the canvas, so its corners do not fall together. False
// answers nothing: the exact test decides then.
bool certainlyOn(const gp::GameObject* o) {
    const auto& t = o->t;
    if (t.rot.x != 0 || t.rot.y != 0) return false;  // turned about x or y: flattened
    if (!(t.pivot.x >= 0 && t.pivot.x <= 1 && t.pivot.y >= 0 && t.pivot.y <= 1)) return false;
    gp::Affine p = o->parent() ? o->parent()->worldMatrix() : gp::Affine{};
    // The parents stretch no direction less than |det| / (Frobenius norm) (the smaller singular
    // value times the larger is |det|, and the larger is at most the norm).
    float norm = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c + p.d * p.d);
    float det = std::fabs(p.a * p.d - p.b * p.c);
    float longSide = std::max(std::fabs(t.scale.x * t.size.x), std::fabs(t.scale.y * t.size.y));
    if (!(norm > 0 && norm * longSide < kFar && std::fabs(p.tx) < kFar && std::fabs(p.ty) < kFar)) return false;
    if (!(det / norm * longSide >= 2 * kMargin)) return false;
    gp::Vec2 c = p.apply({t.pos.x, t.pos.y});
    const float hw = gp::kCanvasW / 2 - kMargin, hh = gp::kCanvasH / 2 - kMargin;
    return std::fabs(c.x) <= hw && std::fabs(c.y) <= hh;
}

}  // namespace

bool Autpiture::onScreen(const gp::GameObject* o) {
    if (certainlyOn(o)) return true;
    gp::Affine m = o->worldMatrix();
    const auto& t = o->t;
    float x0 = -t.pivot.x * t.size.x, y0 = -t.pivot.y * t.size.y;
    gp::Vec2 c[4] = {m.apply({x0, y0}), m.apply({x0 + t.size.x, y0}), m.apply({x0, y0 + t.size.y}),
                     m.apply({x0 + t.size.x, y0 + t.size.y})};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (auto& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float hw = gp::kCanvasW / 2, hh = gp::kCanvasH / 2;
    return maxX >= -hw && minX <= hw && maxY >= -hh && minY <= hh && (maxX > minX || maxY > minY);
}

void Autpiture::Update() {
    bool on = onScreen(gameObject);
    if (on) seen = true;
    else if (seen) gp::E().Destroy(gameObject);
}

}  // namespace grimpaw
