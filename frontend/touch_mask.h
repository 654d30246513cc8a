// TouchMask: a picture with transparent surroundings (a round button, a cut-out cat) takes
// touches only on its opaque pixels; a touch on a transparent part falls through to whatever lies
// behind it.
#pragma once
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class TouchMask final : public gp::ComponentT<TouchMask>, public gp::HitFilter {
public:
    static constexpr const char* kTypeName = "RaycastMask";
    static const gp::Surface<TouchMask> kSurface;  // no fields, no methods: the class by name
    gp::Image* image = nullptr;  // the image on the same object, taken at creation
    gp::SpriteRef sprite;        // the picture the image shows, refreshed at every hit test

    void Awake() override;
    bool IsRaycastLocationValid(gp::Vec2 canvas) override;

    // Where a point of the object's rectangle (lx, ly from its bottom-left corner, in a rectangle
    // of w × h) falls on a picture of tw × th units drawn 9-sliced with borders `b` (left, bottom,
    // right, top, in picture units): each border keeps its size, the middle band stretches, as
    // the picture is drawn (gp::slicedToPictureAxis). Returns picture units from the bottom-left.
    static gp::Vec2 slicedToPicture(float lx, float ly, float w, float h, float tw, float th,
                                    const gp::SliceBorders& b);
};

}  // namespace grimpaw
