// Registers the run component classes by name for the scene data.
#include "platform/scene.h"
#include "run/dressing.h"
#include "run/game_mode.h"
#include "run/grimpaw.h"
#include "run/run_texts.h"
#include "run/spawner.h"
#include "run/special_cats.h"

namespace grimpaw {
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
