#include "frontend/loading.h"

namespace grimpaw {

const gp::Surface<LoadingScreen> LoadingScreen::kSurface{
    gp::required("Slider", &LoadingScreen::progressBar),
};

void LoadingScreen::Start() {
    progressBar->value = 0;
    StartCoroutine(loadMainScene());
}

// The switch is held back on the first frame and allowed from the second; after that the engine
// changes scenes as soon as everything is loaded, which unloads this scene and ends the routine.
gp::Routine LoadingScreen::loadMainScene() {
    pendingLoad = gp::E().loadSceneAsync(kMainScene);
    pendingLoad->allowSceneActivation = false;
    progressBar->value = pendingLoad->progress;
    co_await gp::NextFrame{};
    for (;;) {
        if (pendingLoad->progress <= 0.9f) pendingLoad->allowSceneActivation = true;
        progressBar->value = pendingLoad->progress;
        co_await gp::NextFrame{};
    }
}

}  // namespace grimpaw
