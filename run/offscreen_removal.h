// OffscreenRemoval: removes a picture (the flying score piece) once it has been on screen and has left it.
#pragma once
#include "platform/core/object.h"
#include "platform/core/surface.h"

namespace grimpaw {

// Destroys its object once the object has been on screen and no longer is.
class OffscreenRemoval : public gp::ComponentT<OffscreenRemoval> {
public:
    static constexpr const char* kTypeName = "Autpiture";
    static const gp::Surface<OffscreenRemoval> kSurface;  // no fields: the table registers the class
    void Update() override;
    bool seen = false;
    // Whether any part of the object's rectangle lies on the canvas.
    static bool onScreen(const gp::GameObject* o);
};

}  // namespace grimpaw
