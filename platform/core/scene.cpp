// Loading scene data from JSON, with checks that name the object path and the field at fault.
#include "platform/core/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/storage/assets.h"
#include "platform/core/audio.h"
#include "platform/core/binder.h"
#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/storage/json_limits.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"

namespace gp {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
struct Registered {
    ComponentFactory make;
    const SurfaceInfo* surface = nullptr;
};
// Filled before main by the classes' tables (surface.h), and by tests for their own classes.
std::map<std::string, Registered, std::less<>>& registry() {
    static std::map<std::string, Registered, std::less<>> r;
    return r;
}
}  // namespace

void registerComponentType(const std::string& name, ComponentFactory make, const SurfaceInfo* surface) {
    auto& r = registry()[name];
    r.make = std::move(make);
    if (surface) r.surface = surface;
}
const SurfaceInfo* surfaceOf(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second.surface;
}

namespace {

// Limits on one scene: includes nest at most this deep, and one scene reads at most this many
// included files (the main scene reads about 25), so a file that includes itself ends quickly.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxIncludes = 256;

std::map<std::string, std::vector<std::string>>& requiredClasses() {
    static std::map<std::string, std::vector<std::string>> r;
    return r;
}

// Where a message points: the file, the object path in the scene ("Canvas/Board/Bin",
// "#Piece/level" in a template), and what in the object (a field, "children[2]").
struct Site {
    std::string file, path;
};

struct Pending {
    Component* comp;
    GameObject* obj;
    const json* data;  // the component's JSON, kept alive by the loader's files
    Site site;
};

// Reading values checked for type and range; every failure names the field.
struct Bad {
    std::string field, msg;
};
[[noreturn]] void bad(std::string field, std::string msg) { throw Bad{std::move(field), std::move(msg)}; }

std::string got(const json& v) {
    if (v.is_array()) return std::string("got a list of ") + std::to_string(v.size());
    return std::string("got ") + jsonTypeName(v);
}

// A component's number field also takes true/false as 1/0; a placement takes numbers only.
double numeric(const json& v) { return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>(); }

float number(const json& v, const std::string& field, const char* expected = "expected a number",
             bool orBoolean = false) {
    if (!v.is_number() && !(orBoolean && v.is_boolean())) bad(field, std::string(expected) + ", " + got(v));
    double d = numeric(v);
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) bad(field, "number out of range");
    return static_cast<float>(d);
}

int whole(const json& v, const std::string& field) {
    if (!v.is_number() && !v.is_boolean()) bad(field, "expected a whole number, " + got(v));
    double d = numeric(v);
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        bad(field, "number out of range");
    return static_cast<int>(d);
}

const std::string& text(const json& v, const std::string& field, const char* expected = "expected a string") {
    if (!v.is_string()) bad(field, std::string(expected) + ", " + got(v));
    return v.get_ref<const std::string&>();
}

// [a, b] of numbers, exactly two.
Vec2 pair(const json& v, const std::string& field, const char* expected) {
    const std::string want = std::string("expected ") + expected;
    if (!v.is_array() || v.size() != 2) bad(field, want + ", " + got(v));
    return {number(v[0], field, want.c_str()), number(v[1], field, want.c_str())};
}

// A number (the z of a position or rotation; all three of a scale when `uniform`) or a list
// of two or three numbers.
Vec3 vec3(const json& v, Vec3 def, const std::string& field, bool uniform = false) {
    const char* expected = "expected a number or [x, y(, z)]";
    if (v.is_number()) {
        float f = number(v, field);
        return uniform ? Vec3{f, f, f} : Vec3{def.x, def.y, f};
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) bad(field, std::string(expected) + ", " + got(v));
    Vec3 r = def;
    r.x = number(v[0], field, expected);
    r.y = number(v[1], field, expected);
    if (v.size() > 2) r.z = number(v[2], field, expected);
    return r;
}

class Loader {
public:
    Engine& e;
    std::string sceneName, baseDir;
    LoadedScene& out;
    std::vector<Pending> pending;
    std::vector<std::unique_ptr<json>> files;  // every file read, alive until the binders are done
    int depth = 0, includes = 0;

    Loader(Engine& en, std::string name, std::string base, LoadedScene& o)
        : e(en), sceneName(std::move(name)), baseDir(std::move(base)), out(o) {}

    [[noreturn]] void fail(const Site& at, const std::string& msg) {
        std::string s = "scene " + sceneName + ": " + at.file + ": ";
        if (!at.path.empty()) s += at.path + ": ";
        throw SceneError(s + msg);
    }
    [[noreturn]] void fail(const Site& at, const Bad& b) {
        fail(at, b.field.empty() ? b.msg : "field '" + b.field + "': " + b.msg);
    }

    const json& parse(const std::string& text, const std::string& file) {
        try {
            JsonLimits limits;
            limits.comments = true;
            files.push_back(std::make_unique<json>(parseJson(text, limits)));
            return *files.back();
        } catch (const JsonError& ex) {
            fail({file, ""}, std::string("broken JSON: ") + ex.what());
        }
    }

    const json& readFile(const std::string& rel, const Site& from) {
        std::string text, error;
        ReadFile got = readRegularFile((fs::path(baseDir) / rel).string(), kJsonMaxBytes, text, error);
        if (got == ReadFile::Missing) fail(from, "cannot open included file '" + rel + "'");
        if (got != ReadFile::Ok) fail(from, "included file: " + error);
        return parse(text, rel);
    }

    // Runs `f`, turning a Bad into a scene error at `at`.
    template <class F> decltype(auto) guard(const Site& at, F&& f) {
        try {
            return f();
        } catch (const Bad& b) {
            fail(at, b);
        }
    }

    // `field` names the list in messages: "roots", "templates", "children".
    void objects(const json& list, const Site& parent, const std::string& field,
                 std::vector<std::unique_ptr<GameObject>>& sink, GameObject* parentObj) {
        if (!list.is_array()) fail(parent, Bad{field, "expected a list of objects, " + got(list)});
        for (size_t i = 0; i < list.size(); ++i) {
            const json& j = list[i];
            const std::string entry = field + "[" + std::to_string(i) + "]";
            if (j.is_object() && j.contains("include")) {
                const std::string& rel = guard(parent, [&]() -> const std::string& { return text(j["include"], entry + ".include", "expected a file name"); });
                if (++depth > kMaxIncludeDepth) fail(parent, "includes nest too deep at '" + rel + "'");
                if (++includes > kMaxIncludes)
                    fail(parent, "more than " + std::to_string(kMaxIncludes) + " included files at '" + rel + "'");
                const json& inc = readFile(rel, parent);
                if (inc.is_array()) {
                    objects(inc, {rel, parent.path}, "", sink, parentObj);
                } else {
                    auto o = object(inc, {rel, parent.path}, "");
                    if (parentObj) parentObj->addChild(std::move(o));
                    else sink.push_back(std::move(o));
                }
                --depth;
                continue;
            }
            auto o = object(j, parent, field.empty() ? "[" + std::to_string(i) + "]" : entry);
            if (parentObj) parentObj->addChild(std::move(o));
            else sink.push_back(std::move(o));
        }
    }

    // `entry` names the object by its place ("children[3]") until its name is known.
    std::unique_ptr<GameObject> object(const json& j, const Site& parent, const std::string& entry) {
        if (!j.is_object()) fail(parent, Bad{entry, "expected an object, " + got(j)});
        if (!j.contains("name")) fail(parent, Bad{entry, "an object without 'name'"});
        const std::string& name = guard(parent, [&]() -> const std::string& { return text(j["name"], entry.empty() ? "name" : entry + ".name"); });
        const Site site{parent.file, parent.path.empty() ? name : parent.path + "/" + name};
        auto o = std::make_unique<GameObject>(name);
        e.registerObject(o.get());
        static const std::set<std::string> keys{"name", "tag", "active", "pos", "rot", "scale", "size",
                                               "pivot", "alpha", "components", "children", "comment"};
        for (auto& [k, v] : j.items())
            if (!keys.count(k)) fail(site, "unknown key '" + k + "'");
        guard(site, [&] {
            if (auto it = j.find("tag"); it != j.end()) o->setTag(text(*it, "tag"));
            if (auto it = j.find("active"); it != j.end()) {
                if (!it->is_boolean()) bad("active", "expected true or false, " + got(*it));
                if (!it->get<bool>()) o->SetActive(false);
            }
            if (auto it = j.find("pos"); it != j.end()) o->t.pos = vec3(*it, {0, 0, 0}, "pos");
            if (auto it = j.find("rot"); it != j.end()) o->t.rot = vec3(*it, {0, 0, 0}, "rot");
            if (auto it = j.find("scale"); it != j.end()) o->t.scale = vec3(*it, {1, 1, 1}, "scale", true);
            if (auto it = j.find("size"); it != j.end()) o->t.size = pair(*it, "size", "[w, h]");
            if (auto it = j.find("pivot"); it != j.end()) o->t.pivot = pair(*it, "pivot", "[x, y]");
            if (auto it = j.find("alpha"); it != j.end()) o->alpha = number(*it, "alpha");
            if (auto it = j.find("components"); it != j.end() && !it->is_array())
                bad("components", "expected a list of components, " + got(*it));
        });
        if (auto it = j.find("components"); it != j.end()) {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& cj = (*it)[i];
                const std::string entryName = "components[" + std::to_string(i) + "]";
                if (!cj.is_object()) fail(site, Bad{entryName, "expected a component object, " + got(cj)});
                if (!cj.contains("type")) fail(site, Bad{entryName, "a component without 'type'"});
                const std::string& type =
                    guard(site, [&]() -> const std::string& { return text(cj["type"], entryName + ".type", "expected a class name"); });
                auto f = registry().find(type);
                if (f == registry().end()) fail(site, "unknown component class '" + type + "'");
                Component* cp = o->addComponent(f->second.make());
                pending.push_back({cp, o.get(), &cj, site});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            std::vector<std::unique_ptr<GameObject>> unused;
            objects(*it, site, "children", unused, o.get());
        }
        return o;
    }
};


// Reads a component's fields from its JSON, resolving references in the new scene. Every
// value is checked for its type before it is read; a failure names the field.
class LoadBinder : public Binder {
public:
    Loader& L;
    Scene& scene;
    const json& j;
    Site site;  // path "Canvas/Menu (Panel)": the object and its component type
    std::set<std::string> used{"type", "comment"};
    std::string current;  // the field being read, for errors raised below the binder

    LoadBinder(Loader& l, Scene& s, const json& data, Site w) : L(l), scene(s), j(data), site(std::move(w)) {}

    const json* get(const char* name) {
        used.insert(name);
        current = name;
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    }
    void value(const char* n, int& v) override {
        if (auto* p = get(n)) v = whole(*p, n);
    }
    void value(const char* n, float& v) override {
        if (auto* p = get(n)) v = number(*p, n, "expected a number", true);
    }
    void value(const char* n, bool& v) override {
        if (auto* p = get(n)) {
            if (!p->is_boolean()) bad(n, "expected true or false, " + got(*p));
            v = p->get<bool>();
        }
    }
    void value(const char* n, std::string& v) override {
        if (auto* p = get(n)) v = text(*p, n);
    }
    void value(const char* n, Vec2& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array() || p->size() < 2) bad(n, "expected [x, y], " + got(*p));
            v = {number((*p)[0], n, "expected [x, y]"), number((*p)[1], n, "expected [x, y]")};
        }
    }
    void value(const char* n, Vec3& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected [x, y, z], " + got(*p));
            v = vec3(*p, v, n);
        }
    }
    static bool hex(const std::string& s, Color& c) {
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        if (!std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); }))
            return false;
        auto h = [&](int i) { return std::stoi(s.substr((size_t)i, 2), nullptr, 16); };
        c = Color::rgba8(h(1), h(3), h(5), s.size() == 9 ? h(7) : 255);
        return true;
    }
    void value(const char* n, Color& v) override {
        if (auto* p = get(n)) {
            if (p->is_string()) {
                if (!hex(p->get<std::string>(), v)) bad(n, "expected #rrggbb or #rrggbbaa");
            } else if (p->is_array() && (p->size() == 3 || p->size() == 4)) {
                v = Color::rgba8(whole((*p)[0], n), whole((*p)[1], n), whole((*p)[2], n),
                                 p->size() > 3 ? whole((*p)[3], n) : 255);
            } else {
                bad(n, "expected a colour (#rrggbb or [r, g, b(, a)]), " + got(*p));
            }
        }
    }
    void value(const char* n, std::vector<int>& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of numbers, " + got(*p));
            std::vector<int> r;
            for (auto& x : *p) r.push_back(whole(x, n));
            v = std::move(r);
        }
    }
    void value(const char* n, std::vector<std::string>& v) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of strings, " + got(*p));
            std::vector<std::string> r;
            for (auto& x : *p) r.push_back(text(x, n, "expected a list of strings"));
            v = std::move(r);
        }
    }
    std::string assetName(const char* n, const json& p) { return text(p, n, "expected an asset name"); }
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
    void asset(const char* n, SpriteRef& v, bool req) override {
        if (auto* p = get(n)) {
            v.name = p->is_null() ? "" : assetName(n, *p);
            sprite(n, v.name);
        }
        if (req && v.name.empty()) bad(n, "missing required picture");
    }
    void asset(const char* n, FontRef& v, bool req) override {
        if (auto* p = get(n)) v.name = p->is_null() ? "" : assetName(n, *p);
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
    void asset(const char* n, std::vector<SpriteRef>& v, bool req) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of pictures, " + got(*p));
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
            if (!p->is_array()) bad(n, "expected a list of sounds, " + got(*p));
            v.clear();
            for (auto& x : *p) {
                v.push_back({x.is_null() ? "" : assetName(n, x)});
                clip(n, v.back().name);
            }
        } else if (req) {
            bad(n, "missing required sounds");
        }
    }
    GameObject* resolve(const char* n, const json& p) {
        if (p.is_null()) return nullptr;
        const std::string& path = text(p, n, "expected an object path");
        GameObject* o = scene.find(path);
        if (!o) bad(n, "no object at '" + path + "'");
        return o;
    }
    void ref(const char* n, GameObject*& v, bool req) override {
        if (auto* p = get(n)) v = resolve(n, *p);
        if (req && !v) bad(n, "missing required reference");
    }
    void ref(const char* n, std::vector<GameObject*>& v, bool req) override {
        if (auto* p = get(n)) {
            if (!p->is_array()) bad(n, "expected a list of object paths, " + got(*p));
            v.clear();
            for (auto& x : *p) {
                v.push_back(resolve(n, x));
                if (req && !v.back()) bad(n, "an empty entry in a required list");
            }
        } else if (req) {
            bad(n, "missing required references");
        }
    }
    void componentRef(const char* n, GameObject*& o, const char* type, bool req) override {
        if (auto* p = get(n)) o = resolve(n, *p);
        if (o && !o->getByName(type)) bad(n, "object '" + o->path() + "' has no " + type);
        if (req && !o) bad(n, "missing required reference");
    }
    void componentRefs(const char* n, std::vector<GameObject*>& v, const char* type, bool req) override {
        ref(n, v, req);
        for (auto* o : v)
            if (o && !o->getByName(type)) bad(n, "object '" + o->path() + "' has no " + type);
    }
    void events(const char* n, std::vector<Binding>& v) override {
        auto* p = get(n);
        if (!p) return;
        if (!p->is_array()) bad(n, "expected a list of calls, " + got(*p));
        v.clear();
        for (auto& x : *p) {
            // {"target": "Canvas/Menu", "component": "Panel", "method": "Open", "arg": 1}
            Binding b;
            if (!x.is_object() || !x.contains("target") || !x.contains("component") || !x.contains("method"))
                bad(n, "a call needs target, component and method");
            b.target = resolve(n, x["target"]);
            b.component = text(x["component"], n, "expected a class name for 'component'");
            b.method = text(x["method"], n, "expected a method name for 'method'");
            if (!b.target) bad(n, "a call without a target");
            if (!b.target->getByName(b.component))
                bad(n, "object '" + b.target->path() + "' has no " + b.component);
            if (const SurfaceInfo* si = surfaceOf(b.component); si && !si->hasMethod(b.method))
                bad(n, b.component + " has no method '" + b.method + "' (it has: " + si->methodList() + ")");
            if (auto a = x.find("arg"); a != x.end()) {
                if (a->is_number_integer() || a->is_number_unsigned()) b.arg = whole(*a, n);
                else if (a->is_number()) b.arg = number(*a, n);
                else if (a->is_string()) b.arg = a->get<std::string>();
                else bad(n, "a call's 'arg' must be a number or a string, " + got(*a));
            }
            v.push_back(std::move(b));
        }
    }
    void choice(const char* n, int& v, const std::vector<ChoiceName>& names) override {
        auto* p = get(n);
        if (!p) return;
        std::string list;
        for (auto& c : names) list += (list.empty() ? "'" : ", '") + std::string(c.name) + "'";
        if (!p->is_string()) bad(n, "expected one of " + list + ", " + got(*p));
        const std::string& s = p->get_ref<const std::string&>();
        for (auto& c : names)
            if (s == c.name) {
                v = c.value;
                return;
            }
        bad(n, "'" + s + "' is not one of " + list);
    }
    void finish() {
        for (auto& [k, val] : j.items())
            if (!used.count(k)) L.fail(site, "unknown field '" + k + "'");
    }
};

bool carriedByActive(const GameObject* o, const std::string& type) {
    if (!o->activeSelf()) return false;
    if (o->getByName(type)) return true;
    for (auto& c : o->children())
        if (carriedByActive(c.get(), type)) return true;
    return false;
}

}  // namespace

void requireInScene(const std::string& scene, const std::string& typeName) {
    auto& list = requiredClasses()[scene];
    if (std::find(list.begin(), list.end(), typeName) == list.end()) list.push_back(typeName);
}

static std::shared_ptr<LoadedScene> load(Engine& e, const std::string& name, const std::string& text,
                                         const std::string& baseDir) {
    auto out = std::make_shared<LoadedScene>();
    out->scene = std::make_unique<Scene>();
    out->scene->name = name;
    Loader L(e, name, baseDir, *out);
    const std::string file = name + ".json";
    const json& root = L.parse(text, file);
    if (!root.is_object()) L.fail({file, ""}, "a scene file must be a JSON object");
    for (auto& [k, v] : root.items())
        if (k != "name" && k != "roots" && k != "templates" && k != "comment") L.fail({file, ""}, "unknown key '" + k + "'");
    if (auto it = root.find("roots"); it != root.end()) L.objects(*it, {file, ""}, "roots", out->scene->roots, nullptr);
    if (auto it = root.find("templates"); it != root.end()) {
        std::vector<std::unique_ptr<GameObject>> t;
        L.objects(*it, {file, ""}, "templates", t, nullptr);
        for (auto& o : t) out->scene->templates.push_back(std::move(o));
    }
    // Template paths start with '#'.
    for (auto& p : L.pending) {
        Site site = p.site;
        GameObject* r = p.obj->root();
        for (auto& t : out->scene->templates)
            if (t.get() == r) { site.path = "#" + site.path; break; }
        site.path += std::string(" (") + p.comp->typeName() + ")";
        LoadBinder b(L, *out->scene, *p.data, site);
        try {
            p.comp->bind(b);
        } catch (const SceneError&) {
            throw;
        } catch (const Bad& bd) {
            L.fail(site, bd);
        } catch (const json::exception&) {
            // A component that reads its JSON itself: the library's message would not say what
            // was wrong, so say which field.
            L.fail(site, Bad{b.current, "a value of the wrong type"});
        } catch (const std::exception& ex) {
            L.fail(site, Bad{b.current, ex.what()});
        }
        b.finish();
    }
    if (auto req = requiredClasses().find(name); req != requiredClasses().end())
        for (const auto& type : req->second) {
            bool found = false;
            for (auto& r : out->scene->roots) found = found || carriedByActive(r.get(), type);
            if (!found) L.fail({file, ""}, "no active object carries a " + type + " (the game needs one in this scene)");
        }
    return out;
}

std::shared_ptr<LoadedScene> loadSceneText(Engine& e, const std::string& name, const std::string& text,
                                           const std::string& baseDir) {
    return load(e, name, text, baseDir);
}

std::shared_ptr<LoadedScene> loadSceneData(Engine& e, const std::string& name) {
    std::string path = e.assets->scenePath(name), text, error;
    ReadFile got = readRegularFile(path, kJsonMaxBytes, text, error);
    if (got == ReadFile::Missing) throw SceneError("scene " + name + ": cannot open " + path);
    if (got != ReadFile::Ok) throw SceneError("scene " + name + ": " + error);
    return loadSceneText(e, name, text, fs::path(path).parent_path().string());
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
    for (auto it = s.scene->templates.rbegin(); it != s.scene->templates.rend(); ++it) stack.push_back({it->get(), false});
    for (auto it = s.scene->roots.rbegin(); it != s.scene->roots.rend(); ++it) stack.push_back({it->get(), true});
    while (!stack.empty()) {
        auto [o, active] = stack.back();
        stack.pop_back();
        active = active && o->activeSelf();
        if (auto* img = o->get<Image>(); img && img->sprite) uses.push_back({img->sprite.name, o->t.size, active});
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back({it->get(), active});
    }
    std::set<std::string> onFirstScreen, seen;
    for (auto& u : uses)
        if (u.active) onFirstScreen.insert(u.name);
    std::vector<std::function<void()>> jobs;
    for (auto& u : uses) {
        if (onFirstScreen.count(u.name) != (shown ? 1u : 0u) || (shown && !u.active)) continue;
        if (!seen.insert(u.name).second) continue;
        std::string name = u.name;
        Vec2 size = u.size;
        jobs.push_back([&e, name, size] { if (e.renderer) e.renderer->preloadSprite(name, size.x, size.y); });
    }
    return jobs;
}

}  // namespace

namespace {
// In a browser window the sounds are decoded after the first screen is up (sound starts at the
// first tap there, and a clip played before is decoded then); headless, as on the desktop.
bool clipsAfterFirstScreen(const Engine& e) {
#ifdef __EMSCRIPTEN__
    return !e.headless;
#else
    (void)e;
    return false;
#endif
}
}  // namespace

std::vector<std::function<void()>> preloadJobs(Engine& e, const LoadedScene& s) {
    std::vector<std::function<void()>> jobs;
    for (auto& f : s.fonts)
        jobs.push_back([&e, f] { if (e.renderer) e.renderer->preloadFont(f); });
    if (!clipsAfterFirstScreen(e))
        for (auto& c : s.clips)
            jobs.push_back([&e, c] { e.audio->preload(c); });
    for (auto& j : spriteJobs(e, s, true)) jobs.push_back(std::move(j));
    return jobs;
}

std::vector<std::function<void()>> warmupJobs(Engine& e, const LoadedScene& s) {
    std::vector<std::function<void()>> jobs;
    if (clipsAfterFirstScreen(e))
        for (auto& c : s.clips)
            jobs.push_back([&e, c] { e.audio->preload(c); });
    for (auto& j : spriteJobs(e, s, false)) jobs.push_back(std::move(j));
    return jobs;
}

}  // namespace gp
