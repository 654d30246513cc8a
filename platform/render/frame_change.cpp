// The unchanged-frame check: a hash of what the hierarchy would draw, compared frame to frame.
#include "platform/render/frame_change.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/engine.h"
#include "platform/core/fnv1a.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/ui.h"
#include "platform/render/render.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/ui.h"

namespace gp {

// Decides between drawing and skipping by folding the visible hierarchy, the output size and the
// input marks into one 64-bit hash and comparing it with that of the last drawn frame. A match
// counts only while no invalidate() is pending and less than kRedrawEveryMs has passed. Otherwise
// the new hash and time are stored as if the frame were already drawn, so the caller has to draw
// after a false answer.
bool FrameChangeCheck::unchanged(Engine& e, const Viewport& vp) {
    uint64_t sig = signature(e, vp);
    uint64_t now = SDL_GetTicks64();
    if (sig == lastSignature_ && !invalid_ && now - lastFullDraw_ < kRedrawEveryMs) return true;
    lastSignature_ = sig;
    lastFullDraw_ = now;
    invalid_ = false;
    return false;
}

uint64_t FrameChangeCheck::signature(Engine& e, const Viewport& vp) {
    uint64_t h = kFnv1aStart;
    auto mix = [&](const void* p, size_t n) { h = fnv1a(std::string_view(static_cast<const char*>(p), n), h); };
    auto mixf = [&](float f) { mix(&f, sizeof f); };
    auto mixs = [&](const std::string& str) {
        mix(str.data(), str.size());
        // The length keeps neighbouring strings apart: "ab" then "c" must not hash like "a" then
        // "bc".
        mixf((float)str.size());
    };
    mixf((float)vp.outW);
    mixf((float)vp.outH);
    std::function<void(GameObject*, float)> walk = [&](GameObject* o, float alpha) {
        if (!o->activeSelf() || o->destroyed()) return;
        alpha *= o->alpha;
        // Alpha is the product down the tree, so 0.5 over 0.002 gives 0.001 and the whole subtree
        // is left out; changes inside it cause no redraw.
        if (alpha <= 0.002f) return;
        auto* img = o->get<Image>();
        auto* lab = o->get<Label>();
        auto* field = o->get<InputField>();
        auto* sv = o->get<ScrollView>();
        if ((img && img->enabled) || (lab && lab->enabled) || sv) {
            Affine m = o->worldMatrix();
            float v[] = {m.a, m.b, m.c, m.d, m.tx, m.ty, alpha, o->t.size.x, o->t.size.y, o->t.pivot.x, o->t.pivot.y};
            mix(v, sizeof v);
            // The address tells apart objects whose placement is identical.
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
            // The version stands for the label's content; a change that reaches neither it nor the
            // fields below goes unnoticed.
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
        // Children follow their parent in list order, so reordering siblings changes the hash.
        for (auto& c : o->children()) walk(c.get(), alpha);
    };
    for (auto& sc : e.scenes)
        for (auto& root : sc->roots) walk(root.get(), 1.f);
    if (e.input) {  // the focus ring and the cursor
        mixf(e.input->ringShown() ? 1.f : 0.f);
        if (e.input->ringShown())
            for (Vec2 p : e.input->focusRing()) mix(&p, sizeof p);
        // The position is mixed only while the cursor shows, so moving a hidden one forces no
        // redraw.
        mixf(e.input->cursorShown() ? 1.f : 0.f);
        if (e.input->cursorShown()) {
            Vec2 c = e.input->cursor();
            mix(&c, sizeof c);
        }
    }
    return h;
}

}  // namespace gp
