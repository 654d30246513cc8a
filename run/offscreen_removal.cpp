/*
 * Removes an object that has been on the canvas and has left it: Update tests its transformed
 * rectangle and records in seen that it was inside, so an object that starts outside stays until
 * it has come in.
 */
#include "run/offscreen_removal.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "state/canvas.h"

namespace grimpaw {

const gp::Surface<OffscreenRemoval> OffscreenRemoval::kSurface{};

bool OffscreenRemoval::onScreen(const gp::GameObject* o) {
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
    const float hw = kCanvasW / 2, hh = kCanvasH / 2;
    // A rectangle shrunk to a point counts as off the canvas, so a seen object scaled to zero goes
    // too.
    return maxX >= -hw && minX <= hw && maxY >= -hh && minY <= hh && (maxX > minX || maxY > minY);
}

void OffscreenRemoval::Update() {
    bool on = onScreen(gameObject);
    if (on) seen = true;
    else if (seen) gp::E().Destroy(gameObject);
}

}  // namespace grimpaw
