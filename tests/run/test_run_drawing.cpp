// How the run is drawn: no piece is seen crossing the jar's walls, at the first drop or at a
// refill, and the floating seconds stay readable, clear of each other, of the rank bubble and of
// the face. GRIMPAW_SHOT_DIR=DIR writes the frames looked at there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/render/render.h"
#include "platform/core/ui.h"
#include "run/run_controller.h"
#include "state/canvas.h"

using namespace gp;
using gp::test::Harness;

namespace {

struct DrawnRun {
    Harness h;
    double t0 = 0;
    grimpaw::RunController* run = nullptr;
    explicit DrawnRun(int mode, uint64_t seed = 7) : h(std::string{}, seed, true) {
        h.launchGame(1, mode);
        run = h.startRun()->get<grimpaw::RunController>();
        t0 = h.e().clock.time;
    }
    void until(double s) {
        while (h.e().clock.time < t0 + s - 1e-6) h.frames(1);
    }
    Image8 frame() {
        h.e().renderer->drawFrame(h.e());
        return h.e().renderer->capture();
    }
    void shot(const std::string& name) {
        if (const char* dir = std::getenv("GRIMPAW_SHOT_DIR")) {
            h.e().renderer->drawFrame(h.e());
            EXPECT_TRUE(h.e().renderer->savePNG(std::string(dir) + "/" + name + ".png"));
        }
    }
    size_t census() {
        size_t n = 0;
        for (int k = 0; k < 5; ++k) n += h.e().FindGameObjectsWithTag("Obake_" + std::to_string(k)).size();
        return n;
    }
};

// The largest difference of one colour channel between two frames over the jar's walls: the
// strips beside its inside, from its foot to its rim, sampled in the jar's own units.
int wallDifference(const Image8& a, const Image8& b, GameObject* jar, const Viewport& vp) {
    Affine m = jar->worldMatrix();
    int most = 0;
    for (float y = -390; y <= 330; y += 3)
        for (float side : {-1.f, 1.f})
            for (float x = 226; x <= 270; x += 3) {
                Vec2 p = vp.toPixels(m.apply({side * x, y}));
                int px = (int)p.x, py = (int)p.y;
                if (px < 0 || py < 0 || px >= a.w || py >= a.h) continue;
                size_t i = ((size_t)py * a.w + px) * 4;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs((int)a.rgba[i + c] - (int)b.rgba[i + c]));
            }
    return most;
}

}  // namespace

// Pieces pushed apart in the packed first drop, or resting against a wall, overlap the walls'
// pictures: the walls' front is drawn over them. Each frame is compared with the same frame drawn
// without the pieces.
TEST(RunDrawing, NoPieceIsSeenOverTheJarWallsAtTheFirstDropOrARefill) {
    DrawnRun r(2);
    GameObject* jar = r.h.find("Run/Bin");
    GameObject* pieces = r.h.find("Run/Bin/CatPlice");
    auto check = [&](const std::string& when) {
        Image8 with = r.frame();
        pieces->alpha = 0;
        Image8 without = r.frame();
        pieces->alpha = 1;
        EXPECT_LE(wallDifference(with, without, jar, r.h.e().renderer->viewport), 2) << when;
    };
    for (double t : {2.85, 2.95, 3.1, 3.4, 4.0}) {
        r.until(t);
        check("first drop, " + std::to_string(t) + " s");
        if (t == 2.95) r.shot("run_first_drop");
    }
    // A refill: the jar is emptied below 20 pieces, and the next census drops 15 at once.
    r.until(6);
    for (auto& c : pieces->children()) r.h.e().Destroy(c.get());
    for (int i = 0; i < 5 && r.census() < 15; ++i) r.h.frames(1);
    ASSERT_GE(r.census(), 15u);
    for (int i = 0; i < 20; ++i) {
        r.h.frames(1);
        check("refill, frame " + std::to_string(i));
        if (i == 3) r.shot("run_refill");
    }
}

namespace {

struct Rect {
    Vec2 lo, hi;
    bool overlaps(const Rect& o) const { return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y; }
};
// The canvas rectangle of an object's picture.
Rect pictureRect(GameObject* o) {
    Affine m = o->worldMatrix();
    Vec2 a = m.apply({-o->t.size.x / 2, -o->t.size.y / 2}), b = m.apply({o->t.size.x / 2, o->t.size.y / 2});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

}  // namespace

// Gains and losses in quick succession, as a fast player makes them: each drawn label is clear
// of the others, the rank bubble, the face, the mode's name and the rope's caption.
TEST(RunDrawing, FloatingSecondsStayClearOfEachOtherTheBubbleAndTheFace) {
    DrawnRun r(0);
    r.until(6);
    Renderer& rd = *r.h.e().renderer;
    GameObject* column = r.h.find("Run/TimePlice");
    std::vector<std::pair<std::string, Rect>> fixed = {
        {"the rank bubble", pictureRect(r.h.find("Run/Hud/Bubble/Art"))},
        {"the face", pictureRect(r.h.find("Run/FaceHolder/Senri"))},
    };
    for (const char* label : {"Run/Hud/ModeBadge/ModeName", "Run/Bin/Line/Sub1"}) {
        Rect t;
        ASSERT_TRUE(rd.drawnTextBounds(*r.h.find(label)->get<Label>(), &t.lo, &t.hi)) << label;
        fixed.push_back({label, t});
    }
    size_t mostShown = 0;
    for (int i = 0; i < 12; ++i) {
        if (i % 4 == 3)
            r.run->subtractTime(1);
        else
            r.run->addTime(0.3f * (float)(i + 1));
        r.h.frames(i % 3 == 0 ? 2 : 9);
        r.h.e().renderer->drawFrame(r.h.e());
        std::vector<Rect> shown;
        for (auto& c : column->children()) {
            Rect t;
            if (!c->activeInHierarchy() || !rd.drawnTextBounds(*c->get<Label>(), &t.lo, &t.hi)) continue;
            for (auto& [what, f] : fixed) EXPECT_FALSE(t.overlaps(f)) << "after gain " << i << ", over " << what;
            for (const Rect& o : shown) EXPECT_FALSE(t.overlaps(o)) << "after gain " << i << ", over another label";
            EXPECT_GT(t.lo.x, -grimpaw::kCanvasW / 2);
            shown.push_back(t);
        }
        mostShown = std::max(mostShown, shown.size());
        if (i == 5) r.shot("run_floating_seconds");
    }
    EXPECT_EQ(mostShown, 2u) << "two labels stand one above the other";
}
