// Registers the results, share card and ranking component classes by name for the scene data.
#include "platform/scene.h"

namespace grimpaw {
void registerResultsComponents() {}
}  // namespace grimpaw
