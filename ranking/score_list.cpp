/*
 * Builds the ranking view's scrolling list by cloning template nodes and stacking them downwards
 * under this component's own object. Row, header, separator and notice methods go through add,
 * which places the clone and extends the content, and then fill the first label found in it. The
 * running height and the paired nodes and serials lists are shared state: add extends them and
 * clearRows resets them, so a refill starts with clearRows. Rows for a stored run can also carry a
 * watch control.
 */
#include "ranking/score_list.h"

#include "platform/core/engine.h"
#include "platform/render/text_layout.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"
#include "ranking/board_name.h"
#include "ranking/watch_control.h"
#include "replay/best_runs.h"
#include "state/game_manager.h"
#include "state/number_format.h"
#include "state/shared_texts.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
// Searches depth first, the object itself before its children, and returns the first label met.
// Null in gives null out, so callers can pass add's result unchecked.
gp::Label* labelIn(gp::GameObject* o) {
    if (!o) return nullptr;
    if (auto* l = o->get<gp::Label>()) return l;
    for (auto& c : o->children())
        if (auto* l = labelIn(c.get())) return l;
    return nullptr;
}
}  // namespace

const gp::Surface<ScoreList> ScoreList::kSurface{
    gp::required("nodeTemplate", &ScoreList::rowTemplate),
    gp::required("nodeTemplate_line", &ScoreList::lineTemplate),
    gp::optional("nodeTemplate_watch", &ScoreList::watchTemplate),
};

// Opens the markup that scoreClosing must close with the same num: ranks 1 to 3 open a colour
// around the size, other ranks only the size.
std::string ScoreList::scoreOpening(int num) {
    switch (num) {
        case 1: return "<color=#FFC7C7><size=50>";
        case 2: return "<color=#fdffd9><size=50>";
        case 3: return "<color=#D8FAFF><size=50>";
        default: return "<size=50>";
    }
}

std::string ScoreList::scoreClosing(int num) { return num >= 1 && num <= 3 ? "</size></color>" : "</size>"; }

// Returns null for a missing template, leaving the stack untouched. Positions are node centres
// measured down from the top: heights 100 and then 20 give y -50 and -110, with used_ ending at
// 120.
gp::GameObject* ScoreList::add(gp::GameObject* tmpl) {
    if (!tmpl) return nullptr;
    gp::GameObject* node = gp::E().Instantiate(tmpl, gameObject);
    // Stacked from the top of the content, in the template's own column.
    float h = node->t.size.y;
    node->t.pos.y = -(used_ + h / 2);
    used_ += h;
    gameObject->t.size.y = used_;
    nodes.push_back(node);
    // Kept index for index with nodes, so that clearRows can tell whether the pointer still refers
    // to this object.
    serials_.push_back(node->serial());
    if (gp::GameObject* view = gameObject->parent())
        if (auto* sv = view->get<gp::ScrollView>()) sv->ScrollBy(0);  // the content grew
    return node;
}

namespace {
int viewerLanguage() {
    GameManager* gm = GameManager::instance();
    return gm ? gm->language : 1;
}
}  // namespace

void ScoreList::addOnlineRow(const std::string& name, const std::string& score, int num, const std::string& id, int mode) {
    gp::GameObject* row = add(rowTemplate);
    // A watch control needs a record id and a mode from 0 to 3; without either the row is still
    // added, just without the control.
    if (row && watchTemplate && !id.empty() && mode >= 0 && mode <= 3) addWatchControl(row, mode, id);
    lastOnlineRow = "No." + std::to_string(num) + "　" + gp::text::literalText(shownName(name, viewerLanguage())) + "\n" +
              scoreOpening(num) + score + scoreClosing(num);
    if (auto* l = labelIn(row)) l->SetText(lastOnlineRow);
    addSeparator();
}

// One colour spans the whole row whatever its rank, so the rank colours of scoreOpening are not
// used, and lastOnlineRow is left as it was.
void ScoreList::addOfflineRow(const std::string& name, const std::string& score, int num, const std::string& id, int mode) {
    gp::GameObject* row = add(rowTemplate);
    if (row && watchTemplate && !id.empty() && mode >= 0 && mode <= 3) addWatchControl(row, mode, id);
    if (auto* l = labelIn(row))
        l->SetText(std::string("<color=") + kOfflineColor + ">No." + std::to_string(num) + "　" +
                   gp::text::literalText(shownName(name, viewerLanguage())) + "\n<size=50>" + score + "</size></color>");
    addSeparator();
}

void ScoreList::addHeader(const std::string& text, const gp::FontRef& font) {
    if (auto* l = labelIn(add(lineTemplate))) {
        l->SetText("<size=40>" + text + "</size>");
        // An empty font keeps the one the template came with.
        if (font) l->font = font;
    }
}

void ScoreList::addSeparator() { add(lineTemplate); }

void ScoreList::addNotice(const std::string& text, const gp::FontRef& font) {
    if (auto* l = labelIn(add(rowTemplate))) {
        l->SetText(text);
        if (font) l->font = font;
    }
}

void ScoreList::addOwnBests() {
    GameManager* gm = GameManager::instance();
    SharedTexts* texts = SharedTexts::instance();
    if (!gm) return;
    for (int m = 0; m < kModeCount; ++m) {
        if (m > 0) addSeparator();
        gp::GameObject* header = add(lineTemplate);
        // Must run before the header text is set, since it passes its result through modeName.
        loadModeName(m);
        if (auto* l = labelIn(header)) {
            l->SetText("<size=50>" + modeName + "</size>");
            if (texts) l->font = texts->font(gm->language);
        }
        for (int k = 1; k <= 3; ++k) {
            // Three bests per mode lie side by side: mode 2, rank 1 reads index 6.
            int best = gm->bestScores[3 * m + k - 1];
            // A skipped rank leaves a gap in the numbering: bests of 900, 1 and 500 show as No.1
            // and No.3.
            if (best < 2) continue;
            gp::GameObject* row = add(rowTemplate);
            if (auto* l = labelIn(row))
                l->SetText("No." + std::to_string(k) + "　" + scoreOpening(k) + withSeparators(best) + "</size></color>");
            // The mode's best offers to watch its run again, when the save keeps it.
            if (k == 1 && row && watchTemplate && gp::E().store && bestRun(*gp::E().store, m))
                addWatchControl(row, m);
        }
    }
}

// Both row and watchTemplate must be non-null, which the callers check first. The control is a
// child of the row, so it adds nothing to used_ and has no entry in nodes.
void ScoreList::addWatchControl(gp::GameObject* row, int mode, const std::string& id) {
    gp::GameObject* w = gp::E().Instantiate(watchTemplate, row);
    if (auto* rw = w->get<ReplayWatch>()) {
        rw->mode = mode;
        rw->recordId = id;
    }
    GameManager* gm = GameManager::instance();
    SharedTexts* texts = SharedTexts::instance();
    int language = gm ? gm->language : 1;
    if (auto* l = labelIn(w)) {
        l->SetText(ReplayWatch::caption(language));
        if (texts) l->font = texts->font(language);
    }
}

// A row may already have been destroyed elsewhere, so its stored pointer is only compared with the
// live object of that serial, and Destroy is called only on a match.
void ScoreList::clearRows() {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (gp::E().liveObject(serials_[i]) == nodes[i]) gp::E().Destroy(nodes[i]);
    nodes.clear();
    serials_.clear();
    // The next add starts again at the top of the content.
    used_ = 0;
    gameObject->t.size.y = 0;
    if (gp::GameObject* view = gameObject->parent())
        if (auto* sv = view->get<gp::ScrollView>()) {
            sv->scroll = 0;
            sv->ScrollBy(0);
        }
}

void ScoreList::loadModeName(int mode) {
    GameManager* gm = GameManager::instance();
    std::string label = SharedTexts::modeLabel(gm ? gm->language : 0, mode);
    // An empty label leaves modeName unchanged.
    if (!label.empty()) modeName = label;
}

}  // namespace grimpaw
