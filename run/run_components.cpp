// Registers the run component classes by name for the scene data.
#include "platform/scene.h"
#include "run/alerts.h"
#include "run/captions.h"
#include "run/mode_pictures.h"
#include "run/offscreen_removal.h"
#include "run/piece.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "run/special_cats.h"

namespace grimpaw {
// Takes each class as a template argument, so a new run component that scene data refers to needs
// a line here and its header above. A forward declaration, like that of Game_mode in run/piece.h,
// shows the call none of the class's members.
void registerRunComponents() {
    gp::registerComponentClass<Game_mode>();
    gp::registerComponentClass<Time_text>();
    gp::registerComponentClass<Text_arart1>();
    gp::registerComponentClass<GameHukidasi>();
    gp::registerComponentClass<RunCaption>();
    gp::registerComponentClass<Grimpaw>();
    gp::registerComponentClass<Game1>();
    gp::registerComponentClass<Game2>();
    gp::registerComponentClass<ClearKodoku>();
    gp::registerComponentClass<Grimpaw_all>();
    gp::registerComponentClass<Back>();
    gp::registerComponentClass<ModeIcon>();
    gp::registerComponentClass<ModeTextFace>();
    gp::registerComponentClass<Gamemode_Senri>();
    gp::registerComponentClass<Autpiture>();
}
}  // namespace grimpaw
