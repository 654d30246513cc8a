// Every game component class, registered by name for the scene data. Each subsystem lists its
// own classes in its *_components.cpp.
#include "platform/scene.h"

namespace grimpaw {
void registerStateComponents();
void registerRunComponents();
void registerStrawdollComponents();
void registerFrontendComponents();
void registerStoryComponents();
void registerResultsComponents();
void registerAdsComponents();
void registerReplayComponents();
}  // namespace grimpaw

namespace gp {
void registerGameComponents() {
    grimpaw::registerStateComponents();
    grimpaw::registerRunComponents();
    grimpaw::registerStrawdollComponents();
    grimpaw::registerFrontendComponents();
    grimpaw::registerStoryComponents();
    grimpaw::registerResultsComponents();
    grimpaw::registerAdsComponents();
    grimpaw::registerReplayComponents();
}
}  // namespace gp
