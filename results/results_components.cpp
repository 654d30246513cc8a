// Registers the results, share card and ranking component classes by name for the scene data.
#include "platform/scene.h"
#include "ranking/ranking.h"
#include "ranking/score_board.h"
#include "ranking/scroll_controller.h"
#include "results/clear.h"
#include "results/share_card.h"
#include "results/tweet_manager.h"

namespace grimpaw {
void registerResultsComponents() {
    gp::registerComponentClass<Clear>();
    gp::registerComponentClass<Clear_sutill>();
    gp::registerComponentClass<Game_mode_SCS>();
    gp::registerComponentClass<TweetManager>();
    gp::registerComponentClass<Ranking>();
    gp::registerComponentClass<ScrollController>();
    gp::registerComponentClass<ScoreBoardStart>();
}
}  // namespace grimpaw
