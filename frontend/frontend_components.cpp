// Registers the title, menu, gallery, boot, touch-area and desktop (keys, pause, settings) component classes by name for the scene data.
#include "frontend/desktop.h"
#include "frontend/gallery.h"
#include "frontend/loading.h"
#include "frontend/raycast_mask.h"
#include "frontend/title.h"
#include "platform/scene.h"

namespace grimpaw {
void registerFrontendComponents() {
    gp::registerComponentClass<Oping>();
    gp::registerComponentClass<Sub_Oping_menu>();
    gp::registerComponentClass<Sub_Oping_CreaPic>();
    gp::registerComponentClass<BigCat_OP>();
    gp::registerComponentClass<FadeCover>();
    gp::registerComponentClass<Sutill>();
    gp::registerComponentClass<Pict>();
    gp::registerComponentClass<Loading>();
    gp::registerComponentClass<RaycastMask>();
    gp::registerComponentClass<BackKey>();
    gp::registerComponentClass<PauseMenu>();
    gp::registerComponentClass<SettingsPanel>();
}
}  // namespace grimpaw
