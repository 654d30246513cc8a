#include "ranking/score_list.h"

#include "platform/engine.h"
#include "platform/text_layout.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ranking/board_name.h"
#include "replay/best_runs.h"
#include "replay/replay_watch.h"
#include "run/number_format.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"
#include "state/modes.h"

namespace grimpaw {

namespace {
gp::Label* labelIn(gp::GameObject* o) {
    if (!o) return nullptr;
    if (auto* l = o->get<gp::Label>()) return l;
    for (auto& c : o->children())
        if (auto* l = labelIn(c.get())) return l;
    return nullptr;
}
}  // namespace

const gp::Surface<ScrollController> ScrollController::kSurface{
    gp::required("nodeTemplate", &ScrollController::nodeTemplate),
    gp::required("nodeTemplate_line", &ScrollController::nodeTemplate_line),
    gp::optional("nodeTemplate_watch", &ScrollController::nodeTemplate_watch),
};

std::string ScrollController::scoreOpening(int num) {
    switch (num) {
        case 1: return "<color=#FFC7C7><size=50>";
        case 2: return "<color=#fdffd9><size=50>";
        case 3: return "<color=#D8FAFF><size=50>";
        default: return "<size=50>";
    }
}

std::string ScrollController::scoreClosing(int num) { return num >= 1 && num <= 3 ? "</size></color>" : "</size>"; }

gp::GameObject* ScrollController::add(gp::GameObject* tmpl) {
    if (!tmpl) return nullptr;
    gp::GameObject* node = gp::E().Instantiate(tmpl, gameObject);
    // Stacked from the top of the content, in the template's own column.
    float h = node->t.size.y;
    node->t.pos.y = -(used_ + h / 2);
    used_ += h;
    gameObject->t.size.y = used_;
    NodeList.push_back(node);
    serials_.push_back(node->serial());
    if (gp::GameObject* view = gameObject->parent())
        if (auto* sv = view->get<gp::ScrollView>()) sv->ScrollBy(0);  // the content grew
    return node;
}

namespace {
int viewerLanguage() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->sub : 1;
}
}  // namespace

void ScrollController::NodeCriate(const std::string& name, const std::string& score, int num, const std::string& id, int mode) {
    gp::GameObject* row = add(nodeTemplate);
    if (row && nodeTemplate_watch && !id.empty() && mode >= 0 && mode <= 3) watchControl(row, mode, id);
    comment = "No." + std::to_string(num) + "　" + gp::text::literalText(ShownName(name, viewerLanguage())) + "\n" +
              scoreOpening(num) + score + scoreClosing(num);
    if (auto* l = labelIn(row)) l->SetText(comment);
    Kugiri();
}

void ScrollController::OfflineRow(const std::string& name, const std::string& score, int num, const std::string& id, int mode) {
    gp::GameObject* row = add(nodeTemplate);
    if (row && nodeTemplate_watch && !id.empty() && mode >= 0 && mode <= 3) watchControl(row, mode, id);
    if (auto* l = labelIn(row))
        l->SetText(std::string("<color=") + kOfflineColor + ">No." + std::to_string(num) + "　" +
                   gp::text::literalText(ShownName(name, viewerLanguage())) + "\n<size=50>" + score + "</size></color>");
    Kugiri();
}

void ScrollController::Header(const std::string& text, const gp::FontRef& font) {
    if (auto* l = labelIn(add(nodeTemplate_line))) {
        l->SetText("<size=40>" + text + "</size>");
        if (font) l->font = font;
    }
}

void ScrollController::Kugiri() { add(nodeTemplate_line); }

void ScrollController::Notice(const std::string& text, const gp::FontRef& font) {
    if (auto* l = labelIn(add(nodeTemplate))) {
        l->SetText(text);
        if (font) l->font = font;
    }
}

void ScrollController::NodeCriate_() {
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    if (!gm) return;
    for (int m = 0; m < kModeCount; ++m) {
        if (m > 0) Kugiri();
        gp::GameObject* header = add(nodeTemplate_line);
        ModeName(m);
        if (auto* l = labelIn(header)) {
            l->SetText("<size=50>" + modeName + "</size>");
            if (texts) l->font = texts->font(gm->sub);
        }
        for (int k = 1; k <= 3; ++k) {
            int best = gm->hiscore[3 * m + k - 1];
            if (best < 2) continue;
            gp::GameObject* row = add(nodeTemplate);
            if (auto* l = labelIn(row))
                l->SetText("No." + std::to_string(k) + "　" + scoreOpening(k) + withSeparators(best) + "</size></color>");
            // The mode's best offers to watch its run again, when the save keeps it.
            if (k == 1 && row && nodeTemplate_watch && gp::E().store && bestRun(*gp::E().store, m))
                watchControl(row, m);
        }
    }
}

void ScrollController::watchControl(gp::GameObject* row, int mode, const std::string& id) {
    gp::GameObject* w = gp::E().Instantiate(nodeTemplate_watch, row);
    if (auto* rw = w->get<ReplayWatch>()) {
        rw->mode = mode;
        rw->recordId = id;
    }
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    int sub = gm ? gm->sub : 1;
    if (auto* l = labelIn(w)) {
        l->SetText(ReplayWatch::caption(sub));
        if (texts) l->font = texts->font(sub);
    }
}

void ScrollController::Nodelist() {
    for (size_t i = 0; i < NodeList.size(); ++i)
        if (gp::E().liveObject(serials_[i]) == NodeList[i]) gp::E().Destroy(NodeList[i]);
    NodeList.clear();
    serials_.clear();
    used_ = 0;
    gameObject->t.size.y = 0;
    if (gp::GameObject* view = gameObject->parent())
        if (auto* sv = view->get<gp::ScrollView>()) {
            sv->scroll = 0;
            sv->ScrollBy(0);
        }
}

void ScrollController::ModeName(int mode) {
    GameManager* gm = GameManager::Instance();
    std::string label = Game_mode_2::modeLabel(gm ? gm->sub : 0, mode);
    if (!label.empty()) modeName = label;
}

}  // namespace grimpaw
