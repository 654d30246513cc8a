// Broken game files never crash the game: a scene file that is cut short, mistyped, missing a
// component another one needs, or nested thousands deep stops the load with a message naming
// the file, the object path and the field; the configuration keeps its default for a key of
// the wrong type and says so.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "harness.h"
#include "platform/storage/assets.h"
#include "platform/storage/config.h"
#include "platform/storage/store.h"
#include "scene_copy.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
namespace fs = std::filesystem;

namespace {

// Each case once crashed the game (an empty `size` read past its list, a missing singleton
// dereferenced null, nesting thousands deep overflowed the stack) or stopped it with the JSON
// library's own message and no file (found by `grimpaw_test_tools scene-mutations`). Now each
// names the file, the object path and the field.
TEST(SceneErrors, BrokenSceneDataNamesTheFileTheObjectAndTheField) {
    Harness h;
    const std::string dir = tempDir("scene-errors");
    std::ofstream(dir + "/part.json") << R"({"name": "Part", "size": [10, "wide"]})";
    std::ofstream(dir + "/broken.json") << "{\"name\": \"Part\",\n \"size\": [1, 2]]}";
    std::ofstream(dir + "/list.json") << R"([{"name": "P"}, {"name": ["P"]}])";
    const int deep = 20000;
    const std::string deepValue = std::string(deep, '[') + "1" + std::string(deep, ']');
    std::string deepChildren;
    for (int i = 0; i < deep; ++i) deepChildren += R"({"name": "n", "children": [)";
    deepChildren += R"({"name": "leaf"})";
    for (int i = 0; i < deep; ++i) deepChildren += "]}";
    auto roots = [](const std::string& objects) { return R"({"roots": [)" + objects + "]}"; };
    struct Case {
        std::string json;
        std::string says;  // after "scene Test: "
    } cases[] = {
        // Placement: short, empty or mistyped lists.
        {roots(R"({"name": "A", "children": [{"name": "B", "size": []}]})"),
         "Test.json: A/B: field 'size': expected [w, h], got a list of 0"},
        {roots(R"({"name": "A", "size": [750]})"), "Test.json: A: field 'size': expected [w, h], got a list of 1"},
        {roots(R"({"name": "A", "pivot": {"x": 1}})"), "Test.json: A: field 'pivot': expected [x, y], got an object"},
        {roots(R"({"name": "A", "pivot": [0.5, null]})"), "Test.json: A: field 'pivot': expected [x, y], got null"},
        {roots(R"({"name": "A", "pos": ["left", 0]})"), "Test.json: A: field 'pos': expected a number or [x, y(, z)], got a string"},
        {roots(R"({"name": "A", "scale": "big"})"), "Test.json: A: field 'scale': expected a number or [x, y(, z)], got a string"},
        {roots(R"({"name": "A", "alpha": [1]})"), "Test.json: A: field 'alpha': expected a number, got a list of 1"},
        {roots(R"({"name": "A", "active": 1})"), "Test.json: A: field 'active': expected true or false, got a number"},
        // Structure: names, lists and component entries of the wrong type.
        {roots(R"({"name": "A", "children": [{"name": 5}]})"), "Test.json: A: field 'children[0].name': expected a string, got a number"},
        {roots(R"({"name": "A", "components": {"type": "Image"}})"), "Test.json: A: field 'components': expected a list of components, got an object"},
        {roots(R"({"name": "A", "components": [-1]})"), "Test.json: A: field 'components[0]': expected a component object, got a number"},
        {roots(R"({"name": "A", "components": [{"type": ["Image"]}]})"), "Test.json: A: field 'components[0].type': expected a class name, got a list of 1"},
        {roots(R"({"name": "A", "children": {"name": "B"}})"), "Test.json: A: field 'children': expected a list of objects, got an object"},
        // Component fields whose elements are of the wrong type.
        {roots(R"({"name": "A", "components": [{"type": "Image", "color": ["red", 0, 0]}]})"),
         "Test.json: A (Image): field 'color': expected a whole number, got a string"},
        {roots(R"({"name": "A", "components": [{"type": "Image", "raycastTarget": "yes"}]})"),
         "Test.json: A (Image): field 'raycastTarget': expected true or false, got a string"},
        {roots(R"({"name": "A", "components": [{"type": "Button", "onClick": [{"target": "A", "component": 5, "method": "x"}]}]})"),
         "Test.json: A (Button): field 'onClick': expected a class name for 'component', got a number"},
        {roots(R"({"name": "A", "components": [{"type": "Button", "onClick": ["A"]}]})"),
         "Test.json: A (Button): field 'onClick': a call needs target, component and method"},
        {roots(R"({"name": "A", "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "A", "component": "Image", "method": "Click"}]}]})"),
         "Test.json: A (Button): field 'onClick': Image has no method 'Click' (it has: none)"},
        // Enums by name: a value not in the list names the field and the choices.
        {roots(R"({"name": "A", "components": [{"type": "CircleCollider", "layer": "pieces"}]})"),
         "Test.json: A (CircleCollider): field 'layer': 'pieces' is not one of 'piece', 'wall', 'sensor', 'line', 'special', 'probe'"},
        {roots(R"({"name": "A", "components": [{"type": "Rigidbody", "bodyType": 2}]})"),
         "Test.json: A (Rigidbody): field 'bodyType': expected one of 'dynamic', 'kinematic', 'static', got a number"},
        {roots(R"({"name": "A", "components": [{"type": "Label", "font": "jp_font", "align": "centre"}]})"),
         "Test.json: A (Label): field 'align': 'centre' is not one of 'left', 'center', 'right'"},
        {roots(R"({"name": "A", "components": [{"type": "Animator", "triggers": ["Mini:shrnk:0.3"]}]})"),
         "Test.json: A (Animator): field 'triggers': 'Mini:shrnk:0.3': unknown animation 'shrnk' (shrink, vanish, burst, pop or pulse)"},
        {roots(R"({"name": "A", "components": [{"type": "Animator", "triggers": ["Mini:pop:soon"]}]})"),
         "Test.json: A (Animator): field 'triggers': 'Mini:pop:soon': the seconds must be a number from 0 to 60"},
        // Included files: the included file is named, and its objects by their path.
        {roots(R"({"name": "A", "children": [{"include": 5}]})"), "Test.json: A: field 'children[0].include': expected a file name, got a number"},
        {roots(R"({"name": "A", "children": [{"include": "part.json"}]})"), "part.json: A/Part: field 'size': expected [w, h], got a string"},
        {roots(R"({"name": "A", "children": [{"include": "list.json"}]})"), "list.json: A: field '[1].name': expected a string, got a list of 1"},
        {roots(R"({"name": "A", "children": [{"include": "broken.json"}]})"), "broken.json: broken JSON: line 2, column 16: syntax error"},
        // Nesting thousands deep, in a value and in the object tree.
        {roots(R"({"name": "A", "components": [{"type": "Label", "text": )" + deepValue + "}]}"),
         "Test.json: broken JSON: line 1, column 126: nested deeper than 64 levels"},
        {roots(deepChildren), "Test.json: broken JSON: line 1, column 849: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 120));
        try {
            loadSceneText(h.e(), "Test", c.json, dir);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& ex) {
            std::string m = ex.what();
            EXPECT_NE(m.find("scene Test: " + c.says), std::string::npos) << m;
            EXPECT_EQ(m.find("json.exception"), std::string::npos) << m;
        }
    }
    fs::remove_all(dir);
}

// A method name misspelt in the game's own scene data stops the load at that binding, naming the
// file, the object, the field, and the methods the class does have.
TEST(SceneErrors, AMisspeltMethodInTheGameDataFailsTheLoad) {
    Harness h;
    SceneCopy copy(h.e().assetDir + "/scenes");
    struct Case {
        const char* file;
        const char* method;  // its first binding of this method is misspelt "Gmae"
        const char* says;
    } cases[] = {
        {"game/title.json", "Game", "game/title.json: Title/Buttons/Start (Button): field 'onClick': Oping has no method 'Gmae' (it has: "},
        {"game/results.json", "Click", "game/results.json: Results/"},
        {"game/run_templates.json", "TouchObake", "game/run_templates.json: #Grimpaw (PressTarget): field 'onPress': Grimpaw has no method 'Gmae'"},
        {"game/story/cats.json", "Two", "game/story/cats.json: Story/Cat1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string original = slurp(copy.dir + "/" + c.file);
        std::string text = original;
        const std::string from = std::string("\"method\": \"") + c.method + "\"";
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "\"method\": \"Gmae\"");
        copy.write(c.file, text);
        try {
            loadSceneText(h.e(), "Game", slurp(copy.dir + "/Game.json"), copy.dir);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& ex) {
            const std::string m = ex.what();
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
            EXPECT_NE(m.find("has no method 'Gmae'"), std::string::npos) << m;
        }
        copy.write(c.file, original);
    }
}

// Components the game reaches without looking: its manager and its texts (through Instance()),
// and those the title and the gallery look up on the objects they keep. A scene without one
// stops the load; each of these once crashed the title, as it started or at a tap on Menu or
// on an ending.
TEST(SceneErrors, AComponentTheGameNeedsIsThereOrTheSceneDoesNotLoad) {
    Harness probe;
    SceneCopy copy(probe.e().assetDir + "/scenes");
    using nlohmann::ordered_json;
    struct Case {
        const char* file;
        const char* type;  // the component class taken out, or...
        bool hide;         // ...the object that carries it hidden
        const char* says;
    } cases[] = {
        {"game/texts.json", "Game_mode_2", false, "Game.json: no active object carries a Game_mode_2"},
        {"game/manager.json", "GameManager", false, "Game.json: no active object carries a GameManager"},
        {"game/manager.json", "GameManager", true, "Game.json: no active object carries a GameManager"},
        {"game/menu.json", "Sub_Oping_menu", false, "game/title.json: Title (Oping): field 'MenuCanvas': object 'Menu' has no Sub_Oping_menu"},
        {"game/gallery.json", "Pict", false, "game/gallery.json: Gallery (Sutill): field 'pict': object 'Gallery/Pict' has no Pict"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.type);
        const std::string original = slurp(copy.dir + "/" + c.file);
        ordered_json j = ordered_json::parse(original, nullptr, true, true);
        // The first object, depth first, that carries the class.
        bool done = false;
        std::function<void(ordered_json&)> visit = [&](ordered_json& o) {
            if (o.is_array())
                for (auto& x : o) visit(x);
            if (done || !o.is_object()) return;
            auto& list = o.contains("components") ? o["components"] : o["components"] = ordered_json::array();
            auto at = std::find_if(list.begin(), list.end(), [&](auto& x) { return x["type"] == c.type; });
            if (at != list.end()) {
                if (c.hide) o["active"] = false;
                else list.erase(at);
                done = true;
                return;
            }
            if (o.contains("children"))
                for (auto& ch : o["children"]) visit(ch);
        };
        visit(j);
        ASSERT_TRUE(done);
        copy.write(c.file, j.dump(1));
        Result r = isolated(copy.dir, "Game");
        copy.write(c.file, original);
        EXPECT_EQ(r.outcome, Outcome::SceneError) << r.message;
        EXPECT_NE(r.message.find("scene Game: " + std::string(c.says)), std::string::npos) << r.message;
    }
    // The copy as it is loads and plays.
    Result r = isolated(copy.dir, "Game");
    EXPECT_EQ(r.outcome, Outcome::Loaded) << r.message;
}

// A key of the wrong type keeps its default and is logged with the file and the key (never the
// value: the file holds secrets); the other keys are read.
TEST(ConfigErrors, AKeyOfTheWrongTypeKeepsItsDefaultAndSaysSo) {
    const std::string dir = tempDir("config");
    const std::string path = dir + "/config.json";
    const grimpaw::GameConfig defaults;
    struct Case {
        const char* json;
        const char* says;  // after "config: PATH"
    } cases[] = {
        {R"({"website": 42, "hashtags": "Cats"})", ": 'website' should be a string, not a number; using the default"},
        {R"({"imageClientId": ["secret-id"], "hashtags": "Cats"})", ": 'imageClientId' should be a string, not a list"},
        {R"({"scoreServerUrl": {"url": "http://x"}, "hashtags": "Cats"})", ": 'scoreServerUrl' should be a string, not an object"},
        {R"({"webIntentUrl": null, "hashtags": "Cats"})", ": 'webIntentUrl' should be a string, not null"},
        {R"({"adVideoGameId": true, "hashtags": "Cats"})", ": 'adVideoGameId' should be a string, not true/false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::ofstream(path) << c.json;
        Log log;
        log.quiet = true;
        grimpaw::GameConfig cfg;
        cfg.load(path, log);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("config: " + path + c.says), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.lines[0].find("secret-id"), std::string::npos);
        EXPECT_EQ(cfg.website, defaults.website);
        EXPECT_EQ(cfg.webIntentUrl, defaults.webIntentUrl);
        EXPECT_EQ(cfg.hashtags, "Cats") << "the keys of the right type are read";
    }
    // Not an object, nested too deep, or not JSON: all defaults, one line naming the file.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string(R"(["website"])"), deep, std::string("{\"website\": \"a\",")}) {
        std::ofstream(path) << text;
        Log log;
        log.quiet = true;
        grimpaw::GameConfig cfg;
        cfg.load(path, log);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("config: " + path), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("using built-in defaults"), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.lines[0].find("json.exception"), std::string::npos) << log.lines[0];
        EXPECT_EQ(cfg.website, defaults.website);
    }
    fs::remove_all(dir);
}

}  // namespace
