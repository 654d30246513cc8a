// The boot screen: loads the main scene "Game" in the background while a bar shows how far the
// loading (scene data, fonts, pictures, sounds) has come, then lets the scene switch happen.
#pragma once
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/surface.h"
#include "platform/core/ui.h"

namespace grimpaw {

class LoadingScreen : public gp::ComponentT<LoadingScreen> {
public:
    static constexpr const char* kTypeName = "Loading";
    static const gp::Surface<LoadingScreen> kSurface;
    std::shared_ptr<gp::AsyncLoad> pendingLoad;  // the pending load of "Game"
    gp::Slider* progressBar = nullptr;          // the progress bar, 0..1
    static constexpr const char* kMainScene = "Game";

    void Start() override;
    gp::Routine loadMainScene();
};

}  // namespace grimpaw
