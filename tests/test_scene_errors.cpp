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
#include <random>
#include <nlohmann/json.hpp>
#include <sstream>

#include "harness.h"
#include "platform/storage/assets.h"
#include "platform/storage/config.h"
#include "platform/storage/store.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A copy of the real scene files in a scratch folder, where one file at a time is replaced.
struct SceneCopy {
    std::string dir;
    std::vector<std::string> files;  // relative to dir, e.g. "game/title.json"
    explicit SceneCopy(const std::string& from) : dir(tempDir("scenes")) {
        fs::copy(from, dir, fs::copy_options::recursive);
        for (auto& f : fs::recursive_directory_iterator(dir))
            if (f.path().extension() == ".json") files.push_back(fs::relative(f.path(), dir).string());
        std::sort(files.begin(), files.end());
    }
    ~SceneCopy() { fs::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel, std::ios::binary) << text; }
};

// Loads scene `name` from the folder `dir` in a later launch's save, shows it, opens the menu
// and the gallery, presses the title's start and plays a few seconds: what a player does first.
void loadAndPlay(Harness& h, const std::string& dir, const std::string& name) {
    Store& st = *h.e().store;
    st.SetInt("STARTSUB", 1);
    st.SetInt("STORY", 1);
    st.Flush();
    auto loaded = loadSceneText(h.e(), name, slurp(dir + "/" + name + ".json"), dir);
    h.e().activateForTests(loaded);
    h.frames(2);
    for (const char* button : {"Title/Buttons/Menu", "Title/Buttons/Collect", "Title/Buttons/Mode"})
        if (GameObject* b = h.find(button)) {
            h.tap(b);
            h.run(1);
        }
    if (GameObject* start = h.find("Title/Buttons/Start")) {
        h.tap(start);
        h.run(4);
    } else {
        h.run(1);
    }
}

enum class Outcome { Loaded, SceneError, OtherError, Crash };

struct Result {
    Outcome outcome;
    std::string message;
};

// Runs loadAndPlay in a child process, so a crash is an outcome, not the end of the test run.
Result isolated(const std::string& dir, const std::string& name) {
    int fd[2];
    if (pipe(fd) != 0) return {Outcome::OtherError, "pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        int code = 0;
        std::string msg;
        try {
            Harness h;
            loadAndPlay(h, dir, name);
        } catch (const SceneError& ex) {
            code = 3;
            msg = ex.what();
        } catch (const std::exception& ex) {
            code = 4;
            msg = ex.what();
        }
        if (!msg.empty() && write(fd[1], msg.data(), msg.size()) < 0) code = 5;
        removeOwnTempDirs();
        _exit(code);
    }
    close(fd[1]);
    std::string msg;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) msg.append(buf, (size_t)n);
    close(fd[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st)) return {Outcome::Crash, "signal " + std::to_string(WTERMSIG(st))};
    int code = WEXITSTATUS(st);
    return {code == 0 ? Outcome::Loaded : code == 3 ? Outcome::SceneError : code == 4 ? Outcome::OtherError : Outcome::Crash,
            msg};
}

// Each case once crashed the game (an empty `size` read past its list, a missing singleton
// dereferenced null, nesting thousands deep overflowed the stack) or stopped it with the JSON
// library's own message and no file. Now each names the file, the object path and the field.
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

// One mutation of a JSON tree: a node picked at random is removed, retyped, cut short or buried
// thousands of levels deep.
std::string mutate(const std::string& text, std::mt19937& rng, std::string& what) {
    using nlohmann::ordered_json;
    ordered_json root = ordered_json::parse(text, nullptr, true, true);
    std::vector<ordered_json::json_pointer> nodes;
    std::vector<ordered_json::json_pointer> stack{ordered_json::json_pointer()};
    while (!stack.empty()) {
        auto p = stack.back();
        stack.pop_back();
        nodes.push_back(p);
        auto& v = root[p];
        if (v.is_object())
            for (auto& [k, _] : v.items()) stack.push_back(p / k);
        else if (v.is_array())
            for (size_t i = 0; i < v.size(); ++i) stack.push_back(p / i);
    }
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto p = nodes[pick(nodes.size())];
    auto& v = root[p];
    static const char* kValues[] = {R"("x")", "12345", "-1", "1e30", "3000000000", "true", "null", "[]", "{}", "[1]",
                                    R"(["a", "b"])", R"({"a": 1})", "[[1, 2]]", R"([{"name": 5}])"};
    int kind = (int)pick(5);
    what = p.to_string() + ": ";
    if (kind == 0 && !p.empty()) {
        auto parent = p.parent_pointer();
        if (root[parent].is_object()) root[parent].erase(p.back());
        else root[parent].erase(std::stoul(p.back()));
        what += "removed";
    } else if (kind == 1 && v.is_array() && !v.empty()) {
        v.erase(v.begin() + (long)pick(v.size()), v.end());
        what += "cut to " + std::to_string(v.size());
    } else if (kind == 2) {
        int depth = 2000 + (int)pick(3000);
        std::string deep(depth, '[');
        deep += "1" + std::string(depth, ']');
        if (p.empty()) return deep;
        std::string marker = "\"@@DEEP@@\"";
        v = "@@DEEP@@";
        std::string out = root.dump(1);
        out.replace(out.find(marker), marker.size(), deep);
        what += "nested " + std::to_string(depth);
        return out;
    } else if (kind == 3 && v.is_object() && v.contains("name")) {
        // A chain of children thousands deep.
        int depth = 2000 + (int)pick(3000);
        std::string chain;
        for (int i = 0; i < depth; ++i) chain += R"({"name": "n", "children": [)";
        chain += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i) chain += "]}";
        v["children"] = "@@DEEP@@";
        std::string out = root.dump(1), marker = "\"@@DEEP@@\"";
        out.replace(out.find(marker), marker.size(), "[" + chain + "]");
        what += "children chain " + std::to_string(depth);
        return out;
    } else {
        const char* nv = kValues[pick(std::size(kValues))];
        v = ordered_json::parse(nv);
        what += std::string("set to ") + nv;
    }
    return root.dump(1);
}

// The fault campaign that found the cases below: a few hundred mutated copies of the real
// scene files, each loaded and played in its own process. Run it with
//   grimpaw_tests --gtest_also_run_disabled_tests --gtest_filter='*MutationCampaign*'
// (GRIMPAW_MUTATIONS=N sets the number of cases, GRIMPAW_MUTATION_SEED the first seed).
TEST(SceneErrors, DISABLED_MutationCampaign) {
    const char* n = std::getenv("GRIMPAW_MUTATIONS");
    const char* s = std::getenv("GRIMPAW_MUTATION_SEED");
    const int cases = n ? std::atoi(n) : 300;
    const unsigned firstSeed = s ? (unsigned)std::atoi(s) : 1;
    Harness probe;
    SceneCopy copy(probe.e().assetDir + "/scenes");
    int counts[4] = {};
    for (int i = 0; i < cases; ++i) {
        std::mt19937 rng(firstSeed + (unsigned)i);
        const std::string& file = copy.files[rng() % copy.files.size()];
        const std::string original = slurp(copy.dir + "/" + file);
        std::string what;
        copy.write(file, mutate(original, rng, what));
        const std::string scene = file == "Boot.json" ? "Boot" : "Game";
        Result r = isolated(copy.dir, scene);
        copy.write(file, original);
        counts[(int)r.outcome]++;
        const bool bare = r.outcome == Outcome::SceneError &&
                          (r.message.find("[json.exception") != std::string::npos || r.message.find(".json") == std::string::npos);
        if (r.outcome == Outcome::Crash || r.outcome == Outcome::OtherError || bare)
            ADD_FAILURE() << "seed " << firstSeed + i << " " << file << " " << what << " -> "
                          << (r.outcome == Outcome::Crash ? "CRASH " : bare ? "BARE " : "OTHER ") << r.message;
    }
    std::printf("loaded %d, scene errors %d, other errors %d, crashes %d\n", counts[0], counts[1], counts[2], counts[3]);
}

}  // namespace
