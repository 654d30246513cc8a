// Loading scene data from JSON, with checks that name the object path and the field at fault.
#include "scene.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "assets.h"
#include "audio.h"
#include "binder.h"
#include "engine.h"
#include "physics.h"
#include "render.h"
#include "ui.h"

namespace gp {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Turns scene JSON into a tree of game objects and lists the asset loading work that the scene
// needs. Loading runs in two passes over one Loader: the first builds the objects, attaches
// components made by the registered factories and queues their JSON, the second binds each queued
// component's fields through a LoadBinder. The split lets a field refer to an object that comes
// later in the file. Binding also records the fonts, sounds and pictures it meets in the
// LoadedScene, and the job functions at the end turn the result into callbacks for the caller to
// run. Component classes must be registered before a scene that uses them is loaded, and bad input
// ends the load with a SceneError.
static std::map<std::string, ComponentFactory>& registry() {
    static std::map<std::string, ComponentFactory> r;
    return r;
}
// Registering a name again replaces the earlier factory.
void registerComponentType(const std::string& name, ComponentFactory f) { registry()[name] = std::move(f); }
bool isComponentType(const std::string& name) { return registry().count(name) != 0; }

// Has to run before the first load, since a component whose class is not in the registry stops the
// scene with "unknown component class".
void registerEngineComponents() {
    registerComponentClass<Image>();
    registerComponentClass<Label>();
    registerComponentClass<Button>();
    registerComponentClass<PressTarget>();
    registerComponentClass<PointerEvents>();
    registerComponentClass<Slider>();
    registerComponentClass<InputField>();
    registerComponentClass<ScrollView>();
    registerComponentClass<AudioPlayer>();
    registerComponentClass<Animator>();
    registerComponentClass<Typewriter>();
    registerComponentClass<Motion>();
    registerComponentClass<PhysicsSpace>();
    registerComponentClass<Rigidbody>();
    registerComponentClass<CircleCollider>();
    registerComponentClass<BoxCollider>();
    registerComponentClass<ChainCollider>();
}

namespace {

// A component that is already attached to its object but whose fields are still unread. Both
// pointers are non-owning; the object tree owns what they point to, so the tree must stay alive
// until binding is done.
struct Pending {
    Component* comp;
    GameObject* obj;
    json data;
    std::string where;  // file for messages
};

// First pass: builds objects recursively and fills the pending list. It lives only for one load,
// so its state needs no reset after a failure.
class Loader {
public:
    Engine& e;
    std::string sceneName, baseDir;
    LoadedScene& out;
    std::vector<Pending> pending;
    // Number of includes open at the moment, not the total in the scene.
    int depth = 0;

    Loader(Engine& en, std::string name, std::string base, LoadedScene& o)
        : e(en), sceneName(std::move(name)), baseDir(std::move(base)), out(o) {}

    // Loader and binder errors both go through here, which keeps one message shape: scene, then
    // place, then problem.
    [[noreturn]] void fail(const std::string& where, const std::string& msg) {
        throw SceneError("scene " + sceneName + ": " + where + ": " + msg);
    }

    // The path is taken relative to baseDir, even when the include stands in a file from a
    // subfolder. The from argument names the place that asked for the file, while a syntax error
    // is reported against the file itself.
    json readFile(const std::string& rel, const std::string& from) {
        fs::path p = fs::path(baseDir) / rel;
        std::ifstream f(p);
        if (!f) fail(from, "cannot open included file '" + rel + "'");
        try {
            // The last two flags make the parser throw on bad syntax and skip comments in the
            // JSON.
            return json::parse(f, nullptr, true, true);
        } catch (const json::parse_error& ex) {
            fail(rel, std::string("broken JSON: ") + ex.what());
        }
    }

    // A bare number means a uniform scale when the scale flag is set, and otherwise only z: "rot":
    // 30 gives {0, 0, 30}, while "scale": 2 gives {2, 2, 2}.
    static Vec3 vec3(const json& j, Vec3 def, bool scale = false) {
        if (j.is_number()) {
            float v = j.get<float>();
            return scale ? Vec3{v, v, v} : Vec3{def.x, def.y, v};
        }
        // Components missing from a short list keep their default, so "scale": [2, 3] gives {2, 3,
        // 1}.
        Vec3 r = def;
        if (j.size() > 0) r.x = j[0].get<float>();
        if (j.size() > 1) r.y = j[1].get<float>();
        if (j.size() > 2) r.z = j[2].get<float>();
        return r;
    }

    // Builds each entry of a list in order. Finished objects go to the parent if there is one,
    // otherwise to the sink. An include entry is replaced by the objects of its file, at the same
    // position and under the same parent path, so paths look as if the objects had been written in
    // place.
    void objects(const json& list, const std::string& parentPath, const std::string& file,
                 std::vector<std::unique_ptr<GameObject>>& sink, GameObject* parent) {
        if (!list.is_array()) fail(parentPath.empty() ? file : parentPath, "'children' must be a list");
        for (auto& j : list) {
            if (j.is_object() && j.contains("include")) {
                std::string rel = j["include"].get<std::string>();
                // Stops a file that includes itself, directly or in a circle. Sixteen nested
                // includes pass and the seventeenth fails; includes side by side do not add up,
                // because the count drops again after each one.
                if (++depth > 16) fail(file, "includes nest too deep at '" + rel + "'");
                json inc = readFile(rel, parentPath.empty() ? file : parentPath);
                // An included file may hold one object or a list; wrapping the single object lets
                // the same recursion handle both.
                json arr = inc.is_array() ? inc : json::array({inc});
                // From here on rel is the file named in messages that have no object path yet.
                objects(arr, parentPath, rel, sink, parent);
                --depth;
                continue;
            }
            auto o = object(j, parentPath, file);
            if (parent) parent->addChild(std::move(o));
            else sink.push_back(std::move(o));
        }
    }

    // Builds one object with its whole subtree and hands ownership to the caller. Until the name
    // is known, errors point to the parent path, or to the file for a top-level object.
    std::unique_ptr<GameObject> object(const json& j, const std::string& parentPath, const std::string& file) {
        if (!j.is_object()) fail(parentPath.empty() ? file : parentPath, "an object must be a JSON object");
        if (!j.contains("name")) fail(parentPath.empty() ? file : parentPath, "an object without 'name'");
        std::string name = j["name"].get<std::string>();
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto o = std::make_unique<GameObject>(name);
        e.registerObject(o.get());
        // A key outside this set is an error, so a misspelt "scael" is reported instead of
        // silently ignored. "comment" is accepted and never read. A new object key must be added
        // here as well as read below.
        static const std::set<std::string> keys{"name", "tag", "active", "pos", "rot", "scale", "size",
                                               "pivot", "alpha", "components", "children", "comment"};
        for (auto& [k, v] : j.items())
            if (!keys.count(k)) fail(path, "unknown key '" + k + "'");
        // Values of the wrong type make the JSON library throw; the catch adds the object path,
        // which the library cannot know.
        try {
            if (j.contains("tag")) o->setTag(j["tag"].get<std::string>());
            if (j.contains("active") && !j["active"].get<bool>()) o->SetActive(false);
            if (j.contains("pos")) o->t.pos = vec3(j["pos"], {0, 0, 0});
            if (j.contains("rot")) o->t.rot = vec3(j["rot"], {0, 0, 0});
            if (j.contains("scale")) o->t.scale = vec3(j["scale"], {1, 1, 1}, true);
            if (j.contains("size")) o->t.size = {j["size"][0].get<float>(), j["size"][1].get<float>()};
            if (j.contains("pivot")) o->t.pivot = {j["pivot"][0].get<float>(), j["pivot"][1].get<float>()};
            if (j.contains("alpha")) o->alpha = j["alpha"].get<float>();
        } catch (const json::exception& ex) {
            fail(path, std::string("bad placement: ") + ex.what());
        }
        if (j.contains("components")) {
            for (auto& cj : j["components"]) {
                if (!cj.contains("type")) fail(path, "a component without 'type'");
                std::string type = cj["type"].get<std::string>();
                auto it = registry().find(type);
                if (it == registry().end()) fail(path, "unknown component class '" + type + "'");
                auto c = it->second();
                // Ownership moves to the object, and the returned pointer is kept for the second
                // pass.
                Component* cp = o->addComponent(std::move(c));
                // The JSON is copied because cj may belong to an included document, which is a
                // local variable in objects() and is gone before the second pass.
                pending.push_back({cp, o.get(), cj, path});
            }
        }
        if (j.contains("children")) {
            // Stays empty: with a parent given, objects() adds every child to that parent and
            // leaves the sink alone.
            std::vector<std::unique_ptr<GameObject>> unused;
            objects(j["children"], path, file, unused, o.get());
        }
        return o;
    }
};


// Reads a component's fields from its JSON, resolving references in the new scene.
class LoadBinder : public Binder {
public:
    Loader& L;
    Scene& scene;
    // Refers to the data of a Pending entry, which must outlive the binder.
    const json& j;
    std::string where;  // "path (Class)"
    // Starts with the keys that are not fields; get() adds each name the component asks for, and
    // finish() rejects what is left over.
    std::set<std::string> used{"type", "comment"};

    LoadBinder(Loader& l, Scene& s, const json& data, std::string w) : L(l), scene(s), j(data), where(std::move(w)) {}

    [[noreturn]] void bad(const char* field, const std::string& msg) { L.fail(where, std::string("field '") + field + "': " + msg); }
    // Marks the name as known even when the JSON lacks it. A null result means the field is
    // absent, and callers then leave the component's default value as it is.
    const json* get(const char* name) {
        used.insert(name);
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    }
    // Accepts true and false as 1 and 0. A fraction read into an int field loses its decimals, so
    // 2.7 becomes 2.
    template <class T> void num(const char* name, T& v) {
        if (auto* p = get(name)) {
            if (!p->is_number() && !p->is_boolean()) bad(name, "expected a number");
            v = p->get<T>();
        }
    }
    void value(const char* n, int& v) override { num(n, v); }
    void value(const char* n, float& v) override { num(n, v); }
    // Stricter than the numeric fields: 0 and 1 are refused here.
    void value(const char* n, bool& v) override {
        if (auto* p = get(n)) {
            if (!p->is_boolean()) bad(n, "expected true or false");
            v = p->get<bool>();
        }
    }
    void value(const char* n, std::string& v) override {
        if (auto* p = get(n)) {
            if (!p->is_string()) bad(n, "expected a string");
            v = p->get<std::string>();
        }
    }
    void value(const char* n, Vec2& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array() || p->size() < 2) bad(n, "expected [x, y]");
            v = {(*p)[0].get<float>(), (*p)[1].get<float>()};
        }
    }
    // Needs a list, so the single-number shorthand of vec3() does not apply to component fields.
    // With two entries z keeps its present value: [4, 5] over {0, 0, 2} gives {4, 5, 2}.
    void value(const char* n, Vec3& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array() || p->size() < 2) bad(n, "expected [x, y, z]");
            v = Loader::vec3(*p, v);
        }
    }
    // Length 7 is a '#' and three pairs of digits, length 9 adds an alpha pair. "#ff8000" gives
    // 255, 128, 0 and alpha 255. All pairs are parsed before the assignment, so c is unchanged
    // when this returns false.
    static bool hex(const std::string& s, Color& c) {
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        auto h = [&](int i) { return std::stoi(s.substr((size_t)i, 2), nullptr, 16); };
        try {
            // std::stoi throws when a pair does not start with a number; the catch turns that into
            // false, so that the caller can name the field.
            c = Color::rgba8(h(1), h(3), h(5), s.size() == 9 ? h(7) : 255);
        } catch (...) {
            return false;
        }
        return true;
    }
    void value(const char* n, Color& v) override {
        if (auto* p = get(n)) {
            if (p->is_string()) {
                if (!hex(p->get<std::string>(), v)) bad(n, "expected #rrggbb or #rrggbbaa");
            } else if (p->is_array() && p->size() >= 3) {
                // The list form takes whole numbers on the same scale as the hex pairs; without a
                // fourth one alpha is 255.
                v = Color::rgba8((*p)[0].get<int>(), (*p)[1].get<int>(), (*p)[2].get<int>(),
                                 p->size() > 3 ? (*p)[3].get<int>() : 255);
            } else {
                bad(n, "expected a colour");
            }
        }
    }
    void value(const char* n, std::vector<int>& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list");
            // An element of the wrong type throws from the JSON library, and load() turns that
            // into a SceneError with the component's path.
            v = p->get<std::vector<int>>();
        }
    }
    void value(const char* n, std::vector<std::string>& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of strings");
            v = p->get<std::vector<std::string>>();
        }
    }
    std::string assetName(const char* n, const json& p) {
        if (!p.is_string()) bad(n, "expected an asset name");
        return p.get<std::string>();
    }
    // An empty name means no picture and passes. Any other name must exist among the assets, so a
    // missing file shows up at load time and not at the first draw; it is then recorded in the
    // scene's set, where duplicates collapse.
    void sprite(const char* n, const std::string& s) {
        if (s.empty()) return;
        if (!L.e.assets->hasSprite(s)) bad(n, "no picture '" + s + "' (" + L.e.assets->spritePath(s) + ")");
        L.out.sprites.insert(s);
    }
    void clip(const char* n, const std::string& s) {
        if (s.empty()) return;
        if (!L.e.assets->hasClip(s)) bad(n, "no sound '" + s + "' (" + L.e.assets->clipPath(s) + ")");
        L.out.clips.insert(s);
    }
    // An explicit null clears a default name, while an absent field keeps it. The required check
    // comes last, so it judges the final value, wherever that came from.
    void asset(const char* n, SpriteRef& v, bool req) override {
        if (auto* p = get(n)) {
            v.name = p->is_null() ? "" : assetName(n, *p);
            sprite(n, v.name);
        }
        if (req && v.name.empty()) bad(n, "missing required picture");
    }
    void asset(const char* n, FontRef& v, bool req) override {
        if (auto* p = get(n)) v.name = p->is_null() ? "" : assetName(n, *p);
        // Stands outside the lookup so that a default font, not mentioned in the JSON, is also
        // checked and recorded for preloading.
        if (!v.name.empty()) {
            if (!Assets::isFontName(v.name)) bad(n, "unknown font '" + v.name + "'");
            L.out.fonts.insert(v.name);
        }
        if (req && v.name.empty()) bad(n, "missing required font");
    }
    void asset(const char* n, AudioClip& v, bool req) override {
        if (auto* p = get(n)) {
            v.name = p->is_null() ? "" : assetName(n, *p);
            clip(n, v.name);
        }
        if (req && v.name.empty()) bad(n, "missing required sound");
    }
    // The JSON list replaces the default list. Null entries stay as empty names, so later entries
    // keep their index. Here req demands only that the field is present, not that the list or its
    // entries are filled.
    void asset(const char* n, std::vector<SpriteRef>& v, bool req) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of pictures");
            v.clear();
            for (auto& x : *p) {
                v.push_back({x.is_null() ? "" : assetName(n, x)});
                sprite(n, v.back().name);
            }
        } else if (req) {
            bad(n, "missing required pictures");
        }
    }
    void asset(const char* n, std::vector<AudioClip>& v, bool req) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of sounds");
            v.clear();
            for (auto& x : *p) {
                v.push_back({x.is_null() ? "" : assetName(n, x)});
                clip(n, v.back().name);
            }
        } else if (req) {
            bad(n, "missing required sounds");
        }
    }
    // Turns a path into an object, with null meaning none. Works only once the object tree is
    // built, which is why binding waits for the second pass.
    GameObject* resolve(const char* n, const json& p) {
        if (p.is_null()) return nullptr;
        if (!p.is_string()) bad(n, "expected an object path");
        std::string path = p.get<std::string>();
        GameObject* o = scene.find(path);
        if (!o) bad(n, "no object at '" + path + "'");
        return o;
    }
    // Null clears the reference and an absent field keeps the present one; a required reference
    // fails in both cases if the result is null.
    void ref(const char* n, GameObject*& v, bool req) override {
        if (auto* p = get(n)) v = resolve(n, *p);
        if (req && !v) bad(n, "missing required reference");
    }
    void ref(const char* n, std::vector<GameObject*>& v, bool req) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of object paths");
            v.clear();
            for (auto& x : *p) {
                v.push_back(resolve(n, x));
                // Unlike the picture and sound lists, a required list of references refuses null
                // entries. An empty list still passes.
                if (req && !v.back()) bad(n, "an empty entry in a required list");
            }
        } else if (req) {
            bad(n, "missing required references");
        }
    }
    // Checks that the object carries the named component, but stores the object; the component
    // itself is not kept.
    void componentRef(const char* n, GameObject*& o, const char* type, bool req) override {
        if (auto* p = get(n)) o = resolve(n, *p);
        if (o && !o->getByName(type)) bad(n, "object '" + o->path() + "' has no " + type);
        if (req && !o) bad(n, "missing required reference");
    }
    // ref() fills the list and applies the required rules first; null entries that it let through
    // are skipped in the type check.
    void componentRefs(const char* n, std::vector<GameObject*>& v, const char* type, bool req) override {
        ref(n, v, req);
        for (auto* o : v)
            if (o && !o->getByName(type)) bad(n, "object '" + o->path() + "' has no " + type);
    }
    // Reads a list of calls and checks target and component now, so a broken link fails at load
    // time. The method name is only stored, not checked here. An absent field keeps the existing
    // calls, an empty list removes them.
    void events(const char* n, std::vector<Binding>& v) override {
        auto* p = get(n);
        if (!p) return;
        if (!p->is_array()) bad(n, "expected a list of calls");
        v.clear();
        for (auto& x : *p) {
            // {"target": "Canvas/Title", "component": "Oping", "method": "Game", "arg": 1}
            Binding b;
            if (!x.contains("target") || !x.contains("component") || !x.contains("method"))
                bad(n, "a call needs target, component and method");
            b.target = resolve(n, x["target"]);
            b.component = x["component"].get<std::string>();
            b.method = x["method"].get<std::string>();
            // resolve() lets null through, but a call cannot do without an object, and the next
            // check dereferences it.
            if (!b.target) bad(n, "a call without a target");
            if (!b.target->getByName(b.component))
                bad(n, "object '" + b.target->path() + "' has no " + b.component);
            if (x.contains("arg")) {
                auto& a = x["arg"];
                // Integers are tested first because is_number() is true for them too: 1 is stored
                // as int, 1.5 as float. A value of another kind, such as true or null, leaves arg
                // at its default.
                if (a.is_number_integer()) b.arg = a.get<int>();
                else if (a.is_number()) b.arg = a.get<float>();
                else if (a.is_string()) b.arg = a.get<std::string>();
            }
            v.push_back(std::move(b));
        }
    }
    // Must run after bind(), when the set of names the component asked for is complete. Anything
    // else in the JSON is an error, which catches misspelt fields.
    void finish() {
        for (auto& [k, val] : j.items())
            if (!used.count(k)) L.fail(where, "unknown field '" + k + "'");
    }
};

}  // namespace

// Runs both passes for a parsed scene. On failure the exception leaves the function and the partly
// built scene is dropped with its last pointer, so callers get a complete scene or none.
static std::shared_ptr<LoadedScene> load(Engine& e, const std::string& name, const json& root, const std::string& baseDir) {
    auto out = std::make_shared<LoadedScene>();
    out->scene = std::make_unique<Scene>();
    out->scene->name = name;
    Loader L(e, name, baseDir, *out);
    if (!root.is_object()) L.fail(name, "a scene file must be a JSON object");
    for (auto& [k, v] : root.items())
        if (k != "name" && k != "roots" && k != "templates" && k != "comment") L.fail(name, "unknown key '" + k + "'");
    // The empty parent path marks top-level objects, whose own name becomes the start of their
    // path.
    if (root.contains("roots")) L.objects(root["roots"], "", name + ".json", out->scene->roots, nullptr);
    if (root.contains("templates")) {
        std::vector<std::unique_ptr<GameObject>> t;
        L.objects(root["templates"], "", name + ".json", t, nullptr);
        for (auto& o : t) out->scene->templates.push_back(std::move(o));
    }
    // Template paths start with '#': rename the loader's messages accordingly.
    for (auto& p : L.pending) {
        std::string where = p.where;
        // An object belongs to a template if the top of its tree is in the template list. A button
        // at Popup/Ok inside a template is then reported as "#Popup/Ok", followed by its class in
        // brackets.
        GameObject* r = p.obj->root();
        for (auto& t : out->scene->templates)
            if (t.get() == r) { where = "#" + where; break; }
        LoadBinder b(L, *out->scene, p.data, where + " (" + p.comp->typeName() + ")");
        try {
            p.comp->bind(b);
        } catch (const SceneError&) {
            // Already names the path and field. Caught first so that the general handler below
            // cannot wrap it in a second prefix.
            throw;
        } catch (const std::exception& ex) {
            // Reached by errors raised without a path, such as a JSON type error in a list
            // element.
            L.fail(b.where, ex.what());
        }
        b.finish();
    }
    return out;
}

// Loads a scene from text already in memory; baseDir is the folder that its includes are looked up
// in. Comments in the text are allowed, as in included files.
std::shared_ptr<LoadedScene> loadSceneText(Engine& e, const std::string& name, const std::string& text,
                                           const std::string& baseDir) {
    json root;
    try {
        root = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& ex) {
        // No Loader exists yet, so the message is put together by hand in the same style.
        throw SceneError("scene " + name + ": broken JSON: " + ex.what());
    }
    return load(e, name, root, baseDir);
}

std::shared_ptr<LoadedScene> loadSceneData(Engine& e, const std::string& name) {
    std::string path = e.assets->scenePath(name);
    std::ifstream f(path);
    if (!f) throw SceneError("scene " + name + ": cannot open " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    // Includes are resolved from the folder that holds the scene file.
    return loadSceneText(e, name, ss.str(), fs::path(path).parent_path().string());
}

namespace {

// Sprites at the sizes their objects draw them: those of active objects when `shown`, the
// others (hidden subtrees and templates) when not. A sprite counts once.
std::vector<std::function<void()>> spriteJobs(Engine& e, const LoadedScene& s, bool shown) {
    struct Use {
        std::string name;
        Vec2 size;
        bool active;
    };
    std::vector<Use> uses;
    std::vector<std::pair<GameObject*, bool>> stack;
    // Depth-first walk with an explicit stack. Pushing in reverse makes objects pop in file order,
    // and pushing templates first makes them come out after the roots. Templates start as
    // inactive, which carries down to their whole subtree.
    for (auto it = s.scene->templates.rbegin(); it != s.scene->templates.rend(); ++it) stack.push_back({it->get(), false});
    for (auto it = s.scene->roots.rbegin(); it != s.scene->roots.rend(); ++it) stack.push_back({it->get(), true});
    while (!stack.empty()) {
        auto [o, active] = stack.back();
        stack.pop_back();
        // An object counts as active only if it and all its ancestors are, so a hidden parent
        // hides its children here too.
        active = active && o->activeSelf();
        // Only pictures held by an Image are collected, as the object's size is what they get
        // prepared for.
        if (auto* img = o->get<Image>(); img && img->sprite) uses.push_back({img->sprite.name, o->t.size, active});
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back({it->get(), active});
    }
    // Names with at least one active use; these belong to the shown group even if they also appear
    // in hidden objects.
    std::set<std::string> onFirstScreen, seen;
    for (auto& u : uses)
        if (u.active) onFirstScreen.insert(u.name);
    std::vector<std::function<void()>> jobs;
    for (auto& u : uses) {
        // For an icon used hidden at 32 and active at 64, the shown call skips the hidden use and
        // takes 64, while the other call skips both because the name is on the first screen.
        if (onFirstScreen.count(u.name) != (shown ? 1u : 0u) || (shown && !u.active)) continue;
        // The first matching use in walk order decides the size; later ones with other sizes are
        // dropped.
        if (!seen.insert(u.name).second) continue;
        std::string name = u.name;
        Vec2 size = u.size;
        // Name and size are copied, so the job does not depend on the scene or on this function's
        // lists. The engine is held by reference and must outlive the jobs. The renderer is looked
        // up when the job runs, and without one the job does nothing.
        jobs.push_back([&e, name, size] { if (e.renderer) e.renderer->preloadSprite(name, size.x, size.y); });
    }
    return jobs;
}

}  // namespace

// Work to do before the scene is shown: fonts, then sounds, then pictures of active objects.
// Nothing is loaded here; each callback does one asset, so the caller can spread them out or show
// progress.
std::vector<std::function<void()>> preloadJobs(Engine& e, const LoadedScene& s) {
    std::vector<std::function<void()>> jobs;
    for (auto& f : s.fonts)
        jobs.push_back([&e, f] { if (e.renderer) e.renderer->preloadFont(f); });
    for (auto& c : s.clips)
        jobs.push_back([&e, c] { e.audio->preload(c); });
    for (auto& j : spriteJobs(e, s, true)) jobs.push_back(std::move(j));
    return jobs;
}

// The remaining Image pictures, from hidden objects and templates. No name appears both here and
// in preloadJobs() for the same scene state, but switching objects on or off between the two calls
// can move a picture from one group to the other.
std::vector<std::function<void()>> warmupJobs(Engine& e, const LoadedScene& s) { return spriteJobs(e, s, false); }

}  // namespace gp
