// Every game component class, registered by name for the scene data. Each subsystem lists its
// own classes in its *_components.cpp.
#include "app/registry.h"

#include "platform/scene.h"

namespace grimpaw {
}  // namespace grimpaw

namespace gp {
void registerGameComponents() {
}

int runApp(const AppOptions& o, const std::vector<FrameHook>& hooks) {
    return runEngine(o, hooks, registerGameComponents);
}
}  // namespace gp
