// Registers the story and tutorial component classes by name for the scene data.
#include "frontend/story.h"
#include "platform/scene.h"

namespace grimpaw {
void registerStoryComponents() {
    gp::registerComponentClass<Story>();
    gp::registerComponentClass<Story_cat>();
}
}  // namespace grimpaw
