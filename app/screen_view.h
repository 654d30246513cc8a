// What the screen shows, read as a person at the screen reads it, for the headless tools (the
// autoplay player and the screenshot tour): which screen is up, what is visible and takes taps,
// the numbers shown on labels, and taps through the input layer. Nothing here writes a game field.
#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace gp {
class Engine;
class GameObject;
}

namespace grimpaw {

class GameManager;

// The screens the tools tell apart.
enum class Screen { None, Boot, Title, Menu, Settings, Gallery, Ranking, Story, Run, StrawDoll, Results, Share, Video };
const char* screenName(Screen s);  // "title", "strawdoll", ... (also the screenshots' names)
// The topmost panel on show (panels are the main scene's roots, drawn in order).
Screen screenOf(gp::Engine& e);

// Shown: there, not destroyed, and active with all its ancestors.
bool visible(const gp::GameObject* o);
// The object at `path` (as Engine::find reads it) when it is visible, else null.
gp::GameObject* findVisible(gp::Engine& e, const std::string& path);
// The first root of the loaded scenes called `name`, shown or not; null if none.
gp::GameObject* rootNamed(gp::Engine& e, const std::string& name);
// Whether the object itself takes taps now (an enabled, interactable button or a touch area).
bool takesTaps(const gp::GameObject* o);
// The objects in o's subtree that take taps, in hierarchy order, skipping hidden branches.
void collectTappable(gp::GameObject* o, std::vector<gp::GameObject*>& out);
// The whole number on the first label of the subtree that shows one (a Grimpaw's belly, an
// alert's count); -1 when none does or it is longer than six digits.
int numberShown(const gp::GameObject* o);
// The game manager, whose figures the results screen shows (read, never written by the player).
GameManager* gameManager(gp::Engine& e);

// Taps the object where it shows, through the input layer: its centre, or, when something lies
// over the centre, the first spot of it that is not covered, as a finger would (pieces of play,
// objects with a touch area, only in the middle). False, and nothing tapped, when no such spot is
// found or o is null.
bool tapWhereShown(gp::Engine& e, gp::GameObject* o);

}  // namespace grimpaw
