#include "frontend/loading.h"

namespace grimpaw {

const gp::Surface<Loading> Loading::kSurface{
    gp::required("Slider", &Loading::Slider),
    gp::method("LoadScene", &Loading::LoadScene),
};

void Loading::Start() {
    Slider->value = 0;
    StartCoroutine(LoadScene());
}

// The switch is held back on the first frame and allowed from the second; after that the engine
// changes scenes as soon as everything is loaded, which unloads this scene and ends the routine.
gp::Routine Loading::LoadScene() {
    async = gp::E().loadSceneAsync(kMainScene);
    async->allowSceneActivation = false;
    Slider->value = async->progress;
    co_await gp::NextFrame{};
    for (;;) {
        if (async->progress <= 0.9f) async->allowSceneActivation = true;
        Slider->value = async->progress;
        co_await gp::NextFrame{};
    }
}

}  // namespace grimpaw
