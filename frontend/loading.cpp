#include "frontend/loading.h"

#include "platform/binder.h"

namespace grimpaw {

void Loading::bind(gp::Binder& b) { b.ref("Slider", Slider); }

bool Loading::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"LoadScene", [&](const gp::Arg&) { StartCoroutine(LoadScene()); }}}) ||
           Component::call(m, a);
}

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
