// Every text the game can show is covered by the font it is drawn in: each language's labels
// are walked after every shared text operation and after each panel has been shown, in the
// real main scene.
#include <functional>
#include <set>

#include "harness.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "platform/render/text_layout.h"
#include "platform/core/ui.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"

using namespace gp;
using namespace gp::test;

namespace {

void walk(GameObject* o, const std::function<void(GameObject*)>& f) {
    f(o);
    for (auto& c : o->children()) walk(c.get(), f);
}

// Checks every label of the loaded scenes (active or not, templates included) and records
// each character its font lacks, once per label text.
struct Coverage {
    Harness& h;
    std::set<std::string> checked;
    std::vector<std::string> failures;
    int labels = 0;

    void check(Label& l) {
        std::string key = l.font.name + "\x1f" + l.text;
        if (!checked.insert(key).second) return;
        ++labels;
        text::Style base;
        base.font = l.font.name;
        for (auto& span : text::parseRich(l.text, base)) {
            if (span.newline || span.text.empty()) continue;
            std::string missing;
            if (!h.e().renderer->fontCovers(span.style.font, span.text, &missing))
                failures.push_back(l.gameObject->path() + " [" + span.style.font + "] lacks \"" + missing +
                                   "\" in \"" + span.text + "\"");
        }
    }
    void sweep() {
        for (auto& s : h.e().scenes) {
            for (auto& r : s->roots) walk(r.get(), [&](GameObject* o) { if (auto* l = o->get<Label>()) check(*l); });
            for (auto& t : s->templates) walk(t.get(), [&](GameObject* o) { if (auto* l = o->get<Label>()) check(*l); });
        }
    }
};

}  // namespace

TEST(Fonts, EveryShownTextIsCoveredByItsFont) {
    for (int language = 0; language < 5; ++language) {
        std::string dir = savedDir({{"SUB", language}, {"STARTSUB", 1}, {"STORY", 1}});
        Harness h(dir, 7);
        // A renderer for its font look-ups only; frames are not drawn.
        h.e().renderer = makeSdlRenderer(h.e(), nullptr, 750, 1334);
        h.load("Game");
        h.frames(2);
        Coverage cov{h};
        cov.sweep();

        // The shared texts, through every operation and argument.
        auto* gm = grimpaw::GameManager::instance();
        auto* t = grimpaw::SharedTexts::instance();
        for (int mode = 0; mode < 4; ++mode) {
            gm->mode = mode;
            t->writeModeText(mode);
            cov.sweep();
        }
        for (int collected = 0; collected < 2; ++collected) {
            gm->endings = {collected, collected, collected, collected};
            t->writeGalleryTexts();
            cov.sweep();
        }
        for (int n = 0; n < 4; ++n) {
            t->writeEndingComment(n);
            cov.sweep();
        }
        t->writeRankingHeading();
        for (int n = 1; n <= 5; ++n) {
            t->writeRankingCaption(n, n + 1);
            cov.sweep();
        }

        // Each screen writes its own texts when it opens.
        for (const char* panel : {"Menu", "Gallery", "Ranking", "Run", "Results", "Share"}) {
            GameObject* p = h.find(panel);
            if (!p) continue;
            p->SetActive(true);
            for (int i = 0; i < 8; ++i) {
                h.run(0.5f);
                cov.sweep();
            }
            p->SetActive(false);
            h.frames(1);
        }
        EXPECT_GT(cov.labels, 20) << "language " << language;
        for (auto& f : cov.failures) ADD_FAILURE() << "language " << language << ": " << f;
    }
}
