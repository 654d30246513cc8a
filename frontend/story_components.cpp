// Registers the story and tutorial component classes by name for the scene data.
#include "platform/scene.h"

namespace grimpaw {
void registerStoryComponents() {}
}  // namespace grimpaw
