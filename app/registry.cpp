// Every game component class, registered by name for the scene data.
#include "platform/scene.h"

namespace gp {
void registerGameComponents() {}
}  // namespace gp
