// Registers the straw-doll stage's component classes by name for the scene data.
#include "platform/scene.h"
#include "strawdoll/wara_parts.h"
#include "strawdoll/waraningyou.h"

namespace grimpaw {
void registerStrawdollComponents() {
    gp::registerComponentClass<Waraningyou>();
    gp::registerComponentClass<Kugi>();
    gp::registerComponentClass<WaraMess>();
}
}  // namespace grimpaw
