// What the screen shows, for the autoplay player and the screenshot tour.
#include "app/screen_view.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/ui.h"
#include "state/game_manager.h"

namespace grimpaw {

using gp::Engine;
using gp::GameObject;
using gp::Vec2;
using namespace std::string_view_literals;

// The switch has no default, so a new enumerator needs its own case here or it is named "?".
const char* screenName(Screen s) {
    switch (s) {
        case Screen::None: return "none";
        case Screen::Boot: return "boot";
        case Screen::Title: return "title";
        case Screen::Menu: return "menu";
        case Screen::Settings: return "settings";
        case Screen::Gallery: return "gallery";
        case Screen::Ranking: return "ranking";
        case Screen::Story: return "story";
        case Screen::Run: return "run";
        case Screen::StrawDoll: return "strawdoll";
        case Screen::Results: return "results";
        case Screen::Share: return "share";
        case Screen::Video: return "video";
    }
    return "?";
}

// Walks all the roots without stopping at a match, so the last active panel wins: with Title and
// then Menu active, the answer is Menu. Roots with other names leave the answer as it was.
Screen screenOf(Engine& e) {
    gp::Scene* sc = e.activeScene();
    if (!sc) return Screen::None;
    if (sc->name == "Boot") return Screen::Boot;
    Screen best = Screen::None;
    for (auto& r : sc->roots) {
        if (!r->activeSelf()) continue;
        std::string_view n = r->name;  // compared by length first
        if (n == "Run"sv) {
            GameObject* w = r->find("Wara");
            // The straw-doll stage is a child of the Run panel, not a root of its own; visible()
            // takes the null from a failed find, which leaves plain Run.
            best = visible(w) ? Screen::StrawDoll : Screen::Run;
        } else if (n == "Story"sv) best = Screen::Story;
        else if (n == "Title"sv) best = Screen::Title;
        else if (n == "Gallery"sv) best = Screen::Gallery;
        else if (n == "Ranking"sv) best = Screen::Ranking;
        else if (n == "Menu"sv) best = Screen::Menu;
        else if (n == "Settings"sv) best = Screen::Settings;
        else if (n == "Results"sv) best = Screen::Results;
        else if (n == "Share"sv) best = Screen::Share;
        else if (n == "Ads"sv) {
            // The ad root holds the banner too; the video panel is the screen when it is up.
            for (auto& c : r->children())
                if (c->activeSelf() && c->name == "Video"sv) best = Screen::Video;
        } else if (n == "AdVideo"sv) {
            // Here the active root alone is enough, while "Ads" also needs its Video child active.
            best = Screen::Video;
        }
    }
    return best;
}

bool visible(const GameObject* o) { return o && !o->destroyed() && o->activeInHierarchy(); }

GameObject* findVisible(Engine& e, const std::string& path) {
    GameObject* o = e.find(path);
    return visible(o) ? o : nullptr;
}

// Looks through every loaded scene, where screenOf reads only the active one. The scene keeps
// ownership of the object returned.
GameObject* rootNamed(Engine& e, const std::string& name) {
    for (auto& s : e.scenes)
        for (auto& r : s->roots)
            if (r->name == name) return r.get();
    return nullptr;
}

// o must not be null. A disabled button does not settle the answer: an enabled touch area on the
// same object still counts.
bool takesTaps(const GameObject* o) {
    if (auto* b = o->get<gp::Button>(); b && b->enabled && b->interactable) return true;
    if (auto* p = o->get<gp::PressTarget>(); p && p->enabled) return true;
    return false;
}

// Appends to out without clearing it, parents before children. The ancestors of the first object
// are not checked, only its own flag and those below it.
void collectTappable(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    if (takesTaps(o)) out.push_back(o);
    for (auto& c : o->children()) collectTappable(c.get(), out);
}

namespace {
bool allDigits(const std::string& t) {
    // The empty test is needed because all_of is true for an empty range. Signs, spaces and
    // separators fail, so "1,200" is no number.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The label's text as shown: its markup left out (a text without '<' has none and is shown as
// it is, without a copy made).
const std::string& shownText(const gp::Label& l, std::string& scratch) {
    // The result refers either to the label's own text or to scratch, so scratch must outlive it
    // and stay unchanged while it is read.
    if (l.text.find('<') == std::string::npos) return l.text;
    scratch = gp::plainText(l.text);
    return scratch;
}

const gp::Label* numberLabel(const GameObject* o, std::string& scratch) {
    if (!o->activeSelf()) return nullptr;
    if (auto* l = o->get<gp::Label>(); l && allDigits(shownText(*l, scratch))) return l;
    for (auto& c : o->children())
        if (auto* l = numberLabel(c.get(), scratch)) return l;
    return nullptr;
}
}  // namespace

int numberShown(const GameObject* o) {
    std::string scratch;
    const gp::Label* l = o ? numberLabel(o, scratch) : nullptr;
    if (!l) return -1;
    const std::string& t = shownText(*l, scratch);
    // Leading zeros count towards the length: "000012" gives 12, "0000012" gives -1. The limit
    // also keeps atoi within int, at most 999999.
    return t.size() > 6 ? -1 : std::atoi(t.c_str());
}

GameManager* gameManager(Engine& e) { return e.FindObjectOfType<GameManager>(); }

bool tapWhereShown(Engine& e, GameObject* o) {
    if (!o) return false;
    Vec2 c = o->worldPos();
    GameObject* h = e.input->hitTest(c);
    if (h == o) {
        e.input->tapAt(c);
        return true;
    }
    if (o->get<gp::PressTarget>()) return false;  // pieces of play: the middle or not at all
    gp::Affine m = o->worldMatrix();
    const auto& t = o->t;
    // Tries up to 25 spots, row by row from the middle outwards; an object showing only beyond
    // these fractions is not tapped.
    for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
        for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
            // Offset from the pivot in the object's own units: with pivot 0.5, width 200 and fx
            // 0.3, x is -40.
            Vec2 local{(fx - t.pivot.x) * t.size.x, (fy - t.pivot.y) * t.size.y};
            Vec2 p = m.apply(local);
            if (e.input->hitTest(p) == o) {
                e.input->tapAt(p);
                return true;
            }
        }
    return false;
}

}  // namespace grimpaw
