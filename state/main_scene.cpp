#include "state/main_scene.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace grimpaw {

void reloadMainScene() {
    // Reload the main scene from its data: every panel and unsaved field starts afresh and the
    // title is on show again.
    gp::Scene* s = gp::E().activeScene();
    gp::E().loadScene(s && !s->name.empty() ? s->name : std::string("Game"));
}

}  // namespace grimpaw
