// The colour-blind cue: the settings panel's button turns it on and off and it is saved; with it
// on, a run drawn at a phone's size shows each kind's shape behind the level number, and under
// simulated protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009,
// severity 1) every pair of kinds still differs by that shape, where some pairs' colours no
// longer do. GRIMPAW_SHOT_DIR=DIR writes the frame and its three simulations there as PNG.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/settings_panel.h"
#include "harness.h"
#include "platform/sdl/frame_capture.h"
#include "platform/render/render.h"
#include "platform/storage/settings.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"

using namespace gp;
using gp::test::Harness;

namespace {

using Matrix = std::array<float, 9>;  // row-major, on linear RGB

struct Deficiency {
    const char* name;
    Matrix m;
};

const Deficiency kDeficiencies[] = {
    {"protanopia", {0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f, -0.048116f,
                    1.051998f}},
    {"deuteranopia", {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f, 0.042940f,
                      0.968881f}},
    {"tritanopia", {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f, 0.691367f,
                    0.303900f}},
};

float toLinear(uint8_t v) {
    float c = v / 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
uint8_t toSrgb(float c) {
    c = std::clamp(c, 0.f, 1.f);
    float v = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
    return (uint8_t)std::lround(v * 255);
}

// The picture as a viewer with the deficiency sees it.
Image8 simulate(const Image8& in, const Matrix& m) {
    Image8 out = in;
    for (size_t i = 0; i + 3 < in.rgba.size(); i += 4) {
        float r = toLinear(in.rgba[i]), g = toLinear(in.rgba[i + 1]), b = toLinear(in.rgba[i + 2]);
        out.rgba[i] = toSrgb(m[0] * r + m[1] * g + m[2] * b);
        out.rgba[i + 1] = toSrgb(m[3] * r + m[4] * g + m[5] * b);
        out.rgba[i + 2] = toSrgb(m[6] * r + m[7] * g + m[8] * b);
    }
    return out;
}

struct Rgb {
    float r = 0, g = 0, b = 0;  // linear
};
Rgb pixel(const Image8& img, Vec2 px) {
    int x = std::clamp((int)px.x, 0, img.w - 1), y = std::clamp((int)px.y, 0, img.h - 1);
    const uint8_t* p = &img.rgba[((size_t)y * img.w + x) * 4];
    return {toLinear(p[0]), toLinear(p[1]), toLinear(p[2])};
}
float luminance(Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Samples of a piece's picture on a grid in its own units: the belly with the number and the
// cue's plate around it, and, apart, the crown of its head (its colour).
struct Look {
    std::vector<bool> dark;  // the belly region's dark ink: the plate's outline and the number
    Rgb head;                // the mean colour of the head above the eyes
};
Look look(const Image8& img, const Viewport& vp, GameObject* body) {
    Affine m = body->worldMatrix();
    Look out;
    for (float v = 4; v >= -30; v -= 2)
        for (float u = -26; u <= 26; u += 2)
            out.dark.push_back(luminance(pixel(img, vp.toPixels(m.apply({u, v})))) < 0.04f);
    int n = 0;
    for (float v = 20; v <= 26; v += 2)
        for (float u = -8; u <= 8; u += 2, ++n) {
            Rgb c = pixel(img, vp.toPixels(m.apply({u, v})));
            out.head.r += c.r, out.head.g += c.g, out.head.b += c.b;
        }
    out.head.r /= n, out.head.g /= n, out.head.b /= n;
    return out;
}
// The share of the two regions' dark ink that is not in both.
float shapeDifference(const Look& a, const Look& b) {
    int either = 0, one = 0;
    for (size_t i = 0; i < a.dark.size(); ++i) {
        either += a.dark[i] || b.dark[i];
        one += a.dark[i] != b.dark[i];
    }
    return either ? (float)one / either : 0.f;
}
float colourDistance(Rgb a, Rgb b) {
    auto s = [](float c) { return toSrgb(c) / 255.f; };
    return std::hypot(s(a.r) - s(b.r), s(a.g) - s(b.g), s(a.b) - s(b.b));
}

// A run of the third mode (five kinds) with the cue as saved, drawn at 300 x 534 pixels, where a
// piece is about 30 pixels wide; one piece of each kind is set in a row in the jar's empty top,
// as it falls, and the frame is drawn at once.
struct CueRun {
    Harness h;
    std::array<GameObject*, 5> bodies{};
    explicit CueRun(bool cue)
        : h(cue ? test::savedDir({{Settings::kColourCue, 1}}) : std::string(), 7, false) {
        h.e().renderer = makeSdlRenderer(h.e(), nullptr, 300, 534);
        h.e().setDrawEnabled(true);
        h.launchGame(1, 2);
        h.startRun();
        h.run(4.f);
        for (int kind = 0; kind < 5; ++kind) {
            auto& pieces = h.e().FindGameObjectsWithTag("Obake_" + std::to_string(kind));
            if (pieces.empty()) continue;
            GameObject* p = pieces.front();
            p->t.pos.x = -160.f + 80.f * kind;
            p->t.pos.y = 180.f;
            bodies[(size_t)kind] = p->find("Body");
        }
    }
    Image8 frame() {
        h.e().renderer->drawFrame(h.e());
        return h.e().renderer->capture();
    }
};

}  // namespace

TEST(ColourCue, EveryPairOfKindsDiffersByItsShapeUnderEachDeficiency) {
    CueRun run(true);
    for (GameObject* b : run.bodies) {
        ASSERT_TRUE(b) << "a piece of every kind is in the jar";
        ASSERT_TRUE(b->find("cue")->activeSelf());
    }
    Image8 seen = run.frame();
    for (GameObject* b : run.bodies) b->find("cue")->SetActive(false);
    Image8 plain = run.frame();  // drawn at the same moment: nothing moved
    const Viewport& vp = run.h.e().renderer->viewport;
    const char* dir = std::getenv("GRIMPAW_SHOT_DIR");
    if (dir) EXPECT_TRUE(writePNG(seen, std::string(dir) + "/colour_cue.png", run.h.e().log));
    for (const Deficiency& d : kDeficiencies) {
        Image8 img = simulate(seen, d.m);
        if (dir) EXPECT_TRUE(writePNG(img, std::string(dir) + "/colour_cue_" + d.name + ".png", run.h.e().log));
        Image8 without = simulate(plain, d.m);
        std::array<Look, 5> looks, plainLooks;
        for (int k = 0; k < 5; ++k) {
            looks[(size_t)k] = look(img, vp, run.bodies[(size_t)k]);
            plainLooks[(size_t)k] = look(without, vp, run.bodies[(size_t)k]);
        }
        // The same frame without the cue, for how alike the pieces' own ink in that region is.
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b) {
                float cue = shapeDifference(looks[(size_t)a], looks[(size_t)b]);
                float own = shapeDifference(plainLooks[(size_t)a], plainLooks[(size_t)b]);
                EXPECT_GT(cue, 0.4f) << d.name << ": kinds " << a << " and " << b << " look alike";
                EXPECT_GT(cue, own + 0.15f) << d.name << ": kinds " << a << " and " << b << " differ little more";
            }
        // What the shapes are for: the red and the green kinds' colours look alike to a deuteranope.
        if (std::string(d.name) == "deuteranopia") EXPECT_LT(colourDistance(looks[0].head, looks[2].head), 0.12f);
    }
}

TEST(ColourCue, OffByDefaultAndTheSettingsButtonTurnsItOnForTheNextLaunch) {
    std::string dir;
    {
        CueRun run(false);
        for (GameObject* b : run.bodies) {
            ASSERT_TRUE(b);
            EXPECT_FALSE(b->find("cue")->activeSelf());
        }
        // Turned on and off again while pieces are in play, they follow (and the save is left off).
        auto* panel = run.h.find("Settings")->get<grimpaw::SettingsPanel>();
        panel->toggleColourCue();
        for (GameObject* b : run.bodies) EXPECT_TRUE(b->find("cue")->activeSelf());
        panel->toggleColourCue();
        for (GameObject* b : run.bodies) EXPECT_FALSE(b->find("cue")->activeSelf());
        dir = run.h.dataDir;
    }
    {
        Harness h(dir);
        EXPECT_FALSE(h.e().settings->colourCue);
        h.launchGame(1);
        h.tap(h.find("Title/Buttons/Menu"));
        h.tap(h.find("Menu/Settings"));
        h.frames(2);
        EXPECT_EQ(h.find("Settings/ColourCue/Label")->get<Label>()->text, "Off");
        h.tap(h.find("Settings/ColourCue"));
        h.frames(1);
        EXPECT_EQ(h.find("Settings/ColourCue/Label")->get<Label>()->text, "On");
        EXPECT_EQ(std::get<int>(h.e().store->committed().at(Settings::kColourCue)), 1);
    }
    Harness next(dir);
    EXPECT_TRUE(next.e().settings->colourCue);
}
