// ScoreList: builds the lists of the ranking view inside its scroll view's content. Rows
// and lines are copies of two templates, stacked from the top of the content; the content grows
// with them so the view scrolls over the whole list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/surface.h"

namespace grimpaw {

class ScoreList final : public gp::ComponentT<ScoreList> {
public:
    static constexpr const char* kTypeName = "ScrollController";
    static const gp::Surface<ScoreList> kSurface;
    gp::GameObject* rowTemplate = nullptr;       // a row: a rectangle with a text label inside
    gp::GameObject* lineTemplate = nullptr;  // a separator, or a mode header with its label set
    gp::GameObject* watchTemplate = nullptr; // the control on a mode's best that plays its run back
    std::string lastOnlineRow;                          // the text of the last online row
    std::string modeName;                         // the mode label of the header being built
    std::vector<gp::GameObject*> nodes;        // every row and line, in creation order

    // An online row "No.<num>　<name>" over its score, coloured for the first three numbers,
    // then a separator. The name is shown as written, whatever characters it holds; the empty
    // name as "No Name" in the viewer's language (shownName).
    // With the record's server id, the row offers to watch its run (mode `mode`, 0..3).
    void addOnlineRow(const std::string& name, const std::string& score, int num, const std::string& id = {}, int mode = -1);
    // A row of the offline runs: as an online row, in the offline rows' own muted colour
    // (kOfflineColor) and never in the colours of the first three.
    void addOfflineRow(const std::string& name, const std::string& score, int num, const std::string& id = {}, int mode = -1);
    // A header line over a part of the list (`text`, markup and all, in `font`).
    void addHeader(const std::string& text, const gp::FontRef& font);
    static constexpr const char* kOfflineColor = "#b9b2c8";
    void addSeparator();      // a separator line
    // A row that says something instead of a list (`text` as it is, in `font`).
    void addNotice(const std::string& text, const gp::FontRef& font);
    void addOwnBests(); // the player's own best three of each mode, under the mode headers
    void clearRows();    // destroys every row and line
    void loadModeName(int mode);

    // The colour and size around a score for rank number `num` (the opening has no line break).
    static std::string scoreOpening(int num);
    static std::string scoreClosing(int num);

private:
    gp::GameObject* add(gp::GameObject* tmpl);
    void addWatchControl(gp::GameObject* row, int mode, const std::string& id = {});
    std::vector<uint64_t> serials_;  // of NodeList, to destroy only what still exists
    float used_ = 0;                 // height of the stacked nodes
};

}  // namespace grimpaw
