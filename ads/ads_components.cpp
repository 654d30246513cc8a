// Registers the ad component classes by name for the scene data.
#include "platform/scene.h"

namespace grimpaw {
void registerAdsComponents() {}
}  // namespace grimpaw
