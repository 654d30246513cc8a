// Scene data: JSON files in assets/scenes/. A scene file holds root objects and templates:
//
//   {"name": "Main",
//    "roots": [ {"name": "Canvas", "children": [ {"include": "main/board.json"} ]} ],
//    "templates": [ {"name": "Piece", "tag": "Piece_0", "components": [...]} ]}
//
// An object: name, tag, active, pos [x,y(,z)], rot (z degrees, or [x,y,z]), scale (number or
// [x,y(,z)]), size [w,h], pivot [x,y], alpha, components [{"type": "Image", field: value...}],
// children [...]. {"include": "file.json"} stands for the object (or array of objects) in that
// file, relative to assets/scenes/. References name objects by path from a root
// ("Canvas/Board/Bin") or inside a template ("#Piece/level"). Loading checks every field name,
// every reference and every asset, and fails with a SceneError naming the file, the object
// path and the field ("scene Main: main/menu.json: Menu/Logo: field 'size': expected [w, h],
// got a list of 1"). No input crashes it: every value is checked for its type and range before it
// is read, each file is parsed within the limits of json_limits.h (size, nesting), and includes
// are bounded in depth and number.
#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/surface.h"

namespace gp {

class Engine;

struct LoadedScene {
    std::unique_ptr<Scene> scene;
    std::set<std::string> sprites, fonts, clips;  // every asset the scene refers to
};

// The two entry points; both throw SceneError and nothing else for broken data.
// Loads assets/scenes/NAME.json.
std::shared_ptr<LoadedScene> loadSceneData(Engine& e, const std::string& name);
// Loads a scene from a JSON text (tests, fuzzing); `name` names it in messages (its file is
// NAME.json) and `baseDir` resolves includes.
std::shared_ptr<LoadedScene> loadSceneText(Engine& e, const std::string& name, const std::string& json,
                                           const std::string& baseDir);
// Steps that preload the scene's fonts and sounds and the sprites of its first screen (the
// objects active when it loads), one asset a step.
std::vector<std::function<void()>> preloadJobs(Engine& e, const LoadedScene& s);
// The sprites of the rest (hidden panels, templates): rasterised one a frame after the switch,
// or on first use if that comes first.
std::vector<std::function<void()>> warmupJobs(Engine& e, const LoadedScene& s);

// Component classes by name: every class with a table (surface.h) is registered by its table
// before main. A class without one (a test's own, with a hand-written bind()) is registered here.
using ComponentFactory = std::function<std::unique_ptr<Component>()>;
template <class T> void registerComponentClass() {
    registerComponentType(T::kTypeName, [] { return std::make_unique<T>(); }, nullptr);
}
// A class the game's code reaches in scene `scene` without looking (a singleton such as the game
// manager): loading that scene fails unless an object active at load carries one.
void requireInScene(const std::string& scene, const std::string& typeName);

}  // namespace gp
