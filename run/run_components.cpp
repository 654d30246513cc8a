// Registers the run component classes by name for the scene data.
#include "platform/scene.h"

namespace grimpaw {
void registerRunComponents() {}
}  // namespace grimpaw
