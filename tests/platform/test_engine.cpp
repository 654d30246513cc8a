// Engine behaviour the game relies on: lifecycle, contacts, routines, tweens, scene data checks.
#include "harness.h"
#include "platform/core/binder.h"
#include "platform/core/ref.h"
#include "platform/core/tween.h"
#include "platform/core/ui.h"
#include "platform/physics/physics.h"
#include "platform/storage/store.h"

using namespace gp;
using namespace gp::test;

namespace {

// Records what the engine tells it.
class Probe : public ComponentT<Probe> {
public:
    // The name scene data gives as a component's "type".
    static constexpr const char* kTypeName = "Probe";
    // Plain fields, so Instantiate copies their current values; a test that counts on a copy sets
    // them to zero first.
    int begins = 0, ends = 0, awakes = 0, starts = 0, updates = 0, steps = 0;
    // Filled from a path in the scene data; null when the scene leaves it out.
    GameObject* buddy = nullptr;
    std::vector<std::string> log;
    static const Surface<Probe> kSurface;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    // Name and tag are stored as text, so the log can be read after the other object is gone.
    void OnContactBegin(const Contact& c) override { ++begins; log.push_back("begin " + c.other->name + " " + c.tag()); }
    void OnContactEnd(const Contact& c) override { ++ends; log.push_back("end " + c.other->name); }
    // Counts before it waits, so the first step falls at the start and the next ones half a second
    // apart. It has no end of its own: the engine has to stop it.
    Routine Ticker() {
        for (;;) {
            ++steps;
            co_await Wait(0.5f);
        }
    }
    // What the delayed calls and timers below aim at; the log shows whether and how often they
    // arrived.
    void Mark() { log.push_back("mark"); }
};
// Connects the names used in scene data with the members. `buddy` is optional, so scenes may omit
// it, while a key not listed here is an error, as the broken data test checks.
const Surface<Probe> Probe::kSurface{
    optional("buddy", &Probe::buddy),
    method("Ticker", &Probe::Ticker),
    method("Mark", &Probe::Mark),
};

// googletest builds the fixture anew for each test, so no scene, timer or save carries over
// between them.
struct EngineTest : ::testing::Test {
    Harness h;
};

// Two round pieces with triggers, resting on a floor so they keep touching.
const char* kTwoPieces = R"({
  "roots": [
    {"name": "World", "components": [{"type": "PhysicsSpace"}], "children": [
      {"name": "Floor", "pos": [0, -100], "components": [
        {"type": "ChainCollider", "layer": "wall", "points": [-400, 0, 400, 0]}]},
      {"name": "A", "tag": "Obake_0", "pos": [0, -70], "components": [
        {"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 30},
        {"type": "CircleCollider", "radius": 34, "isTrigger": true}, {"type": "Probe"}]},
      {"name": "B", "tag": "Obake_0", "pos": [61, -70], "components": [
        {"type": "Rigidbody"}, {"type": "CircleCollider", "radius": 30},
        {"type": "CircleCollider", "radius": 34, "isTrigger": true}, {"type": "Probe"}]},
      {"name": "Line", "tag": "Aut", "pos": [200, -70], "size": [40, 40], "components": [
        {"type": "BoxCollider", "layer": "line", "isTrigger": true}]}
    ]}
  ]
})";

}  // namespace

// The centres are 61 apart. The solid circles reach 30 + 30 = 60 and leave a gap of 1, while a
// trigger against a solid circle reaches 34 + 30 = 64 and overlaps. The line at x = 200 is out of
// reach of both.
TEST_F(EngineTest, TouchingPiecesReportOneBeginPerPairAndHidingEndsIt) {
    h.loadText(kTwoPieces);
    h.run(0.5f);
    auto* a = h.find("World/A")->get<Probe>();
    auto* b = h.find("World/B")->get<Probe>();
    // Each trigger overlaps the other's solid shape: two shape pairs, one report per object pair.
    EXPECT_EQ(a->begins, 1);
    // The triggers also dip below the floor's surface, so a count of exactly one shows that the
    // floor brings no report.
    EXPECT_EQ(b->begins, 1);
    EXPECT_EQ(a->log[0], "begin B Obake_0");

    // No frame is stepped before the checks, so the end report has to come from within SetActive.
    h.find("World/B")->SetActive(false);
    EXPECT_EQ(a->ends, 1) << "the end report arrives as the other object is hidden";
    EXPECT_EQ(b->ends, 0) << "a hidden object gets no reports";
    // Later frames must not report the same end a second time.
    h.run(0.2f);
    EXPECT_EQ(a->ends, 1);
    // Showing the object makes a new contact although neither piece was moved by the test, so the
    // count goes from 1 to 2.
    h.find("World/B")->SetActive(true);
    h.run(0.2f);
    EXPECT_EQ(a->begins, 2);
}

// The probe has no gravity and sits in the middle of the line, so the overlap cannot begin or end
// through movement. The reports after the first come from the switch alone.
TEST_F(EngineTest, TriggerSwitchedOffAndOnReportsAStandingOverlapAgain) {
    h.loadText(R"({"roots": [{"name": "W", "children": [
      {"name": "P", "pos": [0, 0], "components": [{"type": "Rigidbody", "gravityScale": 0},
        {"type": "CircleCollider", "radius": 30}, {"type": "Probe"}]},
      {"name": "Line", "tag": "Aut", "pos": [0, 0], "size": [200, 20], "components": [
        {"type": "BoxCollider", "layer": "line", "isTrigger": true}]}]}]})");
    h.run(0.1f);
    auto* p = h.find("W/P")->get<Probe>();
    ASSERT_EQ(p->begins, 1);
    EXPECT_EQ(p->log[0], "begin Line Aut");
    // Switches the collider component and leaves its object active, unlike the hiding in the test
    // above.
    auto* lineTrigger = h.find("W/Line")->get<BoxCollider>();
    lineTrigger->SetEnabled(false);
    // Checked before a frame is stepped: SetEnabled itself delivers the end.
    EXPECT_EQ(p->ends, 1);
    h.run(1.0f);
    EXPECT_EQ(p->begins, 1) << "no report while the trigger is off";
    lineTrigger->SetEnabled(true);
    h.run(0.1f);
    EXPECT_EQ(p->begins, 2);
}

TEST_F(EngineTest, PiecesGrowWithTheirScaleWithoutLosingContact) {
    h.loadText(kTwoPieces);
    h.run(0.5f);
    auto* aObj = h.find("World/A");
    auto* a = aObj->get<Probe>();
    ASSERT_EQ(a->begins, 1);
    // Written straight into the transform with no call to physics, so the engine has to notice the
    // new scale by itself.
    aObj->t.scale = {1.4f, 1.4f, 1};
    h.run(0.5f);
    EXPECT_EQ(a->ends, 0) << "a growing shape keeps its contacts";
    // The grown piece pushed its neighbour away: the centres are now at least the new radii apart.
    float dx = h.find("World/B")->t.pos.x - aObj->t.pos.x;
    // The new radii add up to 30 * 1.4 + 30 = 72, and 2 are allowed for physics slack. From the
    // starting distance of 61 the pieces must therefore part by more than 9.
    EXPECT_GT(std::fabs(dx), 30 * 1.4f + 30 - 2);
}

TEST_F(EngineTest, HidingStopsRoutinesAndDestroyWaitsForTheEndOfTheFrame) {
    h.loadText(R"({"roots": [{"name": "O", "components": [{"type": "Probe"}]}]})");
    auto* o = h.find("O");
    auto* p = o->get<Probe>();
    EXPECT_EQ(p->awakes, 1);
    p->StartCoroutine(p->Ticker());
    EXPECT_EQ(p->steps, 1) << "the first step runs at once";
    // 1.01 s rounds to 61 frames, just past the second wait: steps at 0, 0.5 and 1.0 s make three.
    // Exactly 1 s would leave the third to float rounding.
    h.run(1.01f);
    EXPECT_EQ(p->steps, 3);
    // Hidden and shown again with no frame between, so the routine must end at the hiding itself
    // and not in some later pass.
    o->SetActive(false);
    o->SetActive(true);
    h.run(2.0f);
    EXPECT_EQ(p->steps, 3) << "hiding ended the routine for good";

    // Taken while the object exists. After the frame that frees it `o` and `p` dangle, and the
    // serial and the path are what can still be asked about.
    uint64_t serial = o->serial();
    h.e().Destroy(o);
    h.e().Destroy(o);  // twice does nothing more
    EXPECT_TRUE(h.e().alive(serial));
    EXPECT_EQ(h.e().find("O"), o);
    h.frames(1);
    EXPECT_FALSE(h.e().alive(serial));
    EXPECT_EQ(h.e().find("O"), nullptr);
}

// The step pass keeps its list between frames; every change to what it walks must reach it.
TEST_F(EngineTest, StepsFollowObjectsShownHiddenCopiedGivenComponentsAndDestroyed) {
    h.loadText(R"({"roots": [{"name": "Root", "children": [
        {"name": "A", "components": [{"type": "Probe"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe"}]}]}]})");
    auto* a = h.find("Root/A")->get<Probe>();
    auto* b = h.find("Root/B")->get<Probe>();
    h.frames(2);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(b->starts, 0);

    a->gameObject->SetActive(false);
    h.frames(2);
    EXPECT_EQ(a->updates, 2) << "a hidden object takes no step";
    // Both are shown before a single frame. The original goes from 2 to 3, so the frames it missed
    // are not made up, and B gets its Start and first Update in that same frame.
    a->gameObject->SetActive(true);
    b->gameObject->SetActive(true);
    h.frames(1);
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(b->starts, 1);
    EXPECT_EQ(b->updates, 1);

    auto* copy = h.e().Instantiate(a->gameObject, h.find("Root"))->get<Probe>();
    copy->starts = copy->updates = 0;  // the copy took the original's counts with its fields
    // A second Probe on an object that already has one; the returned pointer keeps the two apart.
    auto* added = a->gameObject->add<Probe>();
    h.frames(1);
    EXPECT_EQ(copy->starts, 1);
    EXPECT_EQ(copy->updates, 1);
    EXPECT_EQ(added->starts, 1);
    EXPECT_EQ(added->updates, 1);

    h.e().Destroy(copy->gameObject);
    h.e().Destroy(b->gameObject);
    h.frames(2);  // the freed components are not stepped (the sanitizer build catches a stale list)
    // 3 before the copy was made, 1 in the frame after it and 2 here make 6; the added probe has
    // the last two parts, 3.
    EXPECT_EQ(a->updates, 6);
    EXPECT_EQ(added->updates, 3);
}

// Parts of the tree with nothing to step are passed over by later frames; whatever arrives in
// them (a component, a copy, an object shown, under a parent shown later) still steps.
TEST_F(EngineTest, StepsReachWhatArrivesInPartsThatHadNone) {
    // Under Quiet the one component belongs to a hidden object, and under Hidden both parent and
    // child are off, so A alone has something to step at first.
    h.loadText(R"({"roots": [{"name": "Root", "children": [
        {"name": "Quiet", "children": [{"name": "Inner", "children": [
            {"name": "Sleeper", "active": false, "components": [{"type": "Probe"}]}]}]},
        {"name": "Hidden", "active": false, "children": [
            {"name": "Child", "active": false, "components": [{"type": "Probe"}]}]},
        {"name": "A", "components": [{"type": "Probe"}]}]}]})");
    GameObject* inner = h.find("Root/Quiet/Inner");
    auto* sleeper = h.find("Root/Quiet/Inner/Sleeper")->get<Probe>();
    auto* child = h.find("Root/Hidden/Child")->get<Probe>();
    auto* a = h.find("Root/A")->get<Probe>();
    // Several frames pass first so that the engine has had the chance to leave the quiet parts
    // out; arriving before that would prove little.
    h.frames(3);
    ASSERT_EQ(a->updates, 3);

    auto* added = inner->add<Probe>();
    h.frames(1);
    EXPECT_EQ(added->updates, 1) << "a component given to an object with nothing to step";

    // Taking the component away and stepping two frames makes the branch quiet again, so the next
    // case does not profit from this one.
    h.e().DestroyComponent(added);
    h.frames(2);
    auto* copy = h.e().Instantiate(a->gameObject, inner)->get<Probe>();
    // The original stands at 6 updates by now, so without the reset the copy would read 7 after
    // one frame.
    copy->starts = copy->updates = 0;
    h.frames(1);
    EXPECT_EQ(copy->starts, 1) << "a copy made under it";
    EXPECT_EQ(copy->updates, 1);

    h.e().Destroy(copy->gameObject);
    h.frames(2);
    sleeper->gameObject->SetActive(true);
    h.frames(1);
    EXPECT_EQ(sleeper->starts, 1) << "an object shown there";
    EXPECT_EQ(sleeper->updates, 1);

    // The child's own flag is now on, but Start waits until the whole chain of parents is shown.
    // Showing the parent below is then enough, with no further call on the child.
    child->gameObject->SetActive(true);  // shown under a parent that is still hidden
    h.frames(2);
    EXPECT_EQ(child->starts, 0);
    h.find("Root/Hidden")->SetActive(true);
    h.frames(1);
    EXPECT_EQ(child->starts, 1) << "shown with its parent";
    EXPECT_EQ(child->updates, 1);
}

TEST_F(EngineTest, RoutineWaitsNextFrameAndEndOfFrame) {
    h.loadText(R"({"roots": [{"name": "O", "components": [{"type": "Probe"}]}]})");
    auto* p = h.find("O")->get<Probe>();
    std::vector<std::string> order;
    // A static function taking parameters, because a coroutine written as a capturing lambda would
    // lose its captures once the lambda is gone. `order` is held by reference and must outlive the
    // routine.
    struct Local {
        static Routine r(std::vector<std::string>& order, Probe* p) {
            order.push_back("first");
            co_await EndOfFrame{};
            order.push_back("end " + std::to_string(p->updates));
            co_await NextFrame{};
            order.push_back("next " + std::to_string(p->updates));
        }
    };
    // Runs up to the first wait at once, so "first" is in the list before a frame is stepped.
    p->StartCoroutine(Local::r(order, p));
    h.frames(1);
    h.frames(1);
    // The update counts give the place in the frame. EndOfFrame resumes after the first frame's
    // Update (1), and NextFrame resumes in the second frame, again after Update (2).
    EXPECT_EQ(order, (std::vector<std::string>{"first", "end 1", "next 2"}));
}

TEST_F(EngineTest, InstantiateCopiesTheTreeAndPointsInnerReferencesAtTheCopy) {
    h.loadText(R"({"roots": [{"name": "Parent", "pos": [100, 0]}, {"name": "Outside"}],
      "templates": [{"name": "T", "pos": [5, 6], "scale": 2, "tag": "Obake_3", "components": [
        {"type": "Probe", "buddy": "#T/Child"}], "children": [{"name": "Child"}]}]})");
    Scene* s = h.e().activeScene();
    GameObject* tmpl = s->find("#T");
    ASSERT_NE(tmpl, nullptr);
    // A template is found by its "#" path but counts as inactive, which keeps it out of the step
    // pass and the tag look-ups.
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_EQ(tmpl->get<Probe>()->awakes, 0) << "templates never run";
    GameObject* c = h.e().Instantiate(tmpl, h.find("Parent"));
    // The position is local: under a parent at x = 100 the copy still reads 5, 6. The single scale
    // number in the data fills all three axes.
    EXPECT_EQ(c->t.pos, (Vec3{5, 6, 0}));
    EXPECT_EQ(c->t.scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(c->tag(), "Obake_3");
    // The data names the template's child, yet the copy must hold its own, or changes through
    // `buddy` would reach the template.
    EXPECT_EQ(c->get<Probe>()->buddy, c->find("Child"));
    EXPECT_EQ(c->get<Probe>()->awakes, 1);
    // One and not two, since the template carries the same tag.
    EXPECT_EQ(h.e().FindGameObjectsWithTag("Obake_3").size(), 1u);
    c->SetActive(false);
    EXPECT_EQ(h.e().FindGameObjectsWithTag("Obake_3").size(), 0u) << "hidden objects leave tag look-ups";
}

TEST_F(EngineTest, OverlappingCountUpsEndAtTheLaterTarget) {
    h.loadText(R"({"roots": [{"name": "O"}]})");
    int score = 0;
    auto& tw = *h.e().tweens;
    // The target is worked out at the call from the score at that moment, not from where a running
    // count-up will end.
    auto countUp = [&](int add) {
        tw.toInt([&] { return score; }, [&](int v) { score = v; }, score + add, 0.4f);
    };
    countUp(300);
    h.run(0.1f);
    int partial = score;
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, 300);
    countUp(300);  // its target comes from the partly raised value
    h.run(1.0f);
    // Both count-ups write the same score for a while, and the later one finishes last. Were
    // `partial` 80, the first would aim at 300 and the second at 380, not 600.
    EXPECT_EQ(score, partial + 300);
    EXPECT_LT(score, 600);
}

TEST_F(EngineTest, DelayedCallsAndTweensOnDestroyedTargets) {
    h.loadText(R"({"roots": [{"name": "O", "components": [{"type": "Probe"}]}]})");
    auto* o = h.find("O");
    auto* p = o->get<Probe>();
    p->Invoke(&Probe::Mark, 0.5f);
    bool completed = false;
    // Lasts longer than the object will: it is destroyed at about 0.55 s, and the run after that
    // goes well past the tween's end at 1 s.
    h.e().tweens->move(o, {100, 0, 0}, 1.f)->onComplete([&] { completed = true; });
    // 27 frames, short of the 30 that make 0.5 s; the next 6 carry the clock past it.
    h.run(0.45f);
    EXPECT_TRUE(p->log.empty());
    h.run(0.1f);
    EXPECT_EQ(p->log, (std::vector<std::string>{"mark"}));
    h.e().Destroy(o);
    h.run(1.0f);
    EXPECT_FALSE(completed) << "a tween whose target is gone ends quietly";
}

// A kept reference, a delayed call and a one-shot timer outlive nothing: once the component is
// destroyed the reference reads null and the calls are skipped, and a reference from an earlier
// engine reads null in the next one, whose components have the same serials.
TEST_F(EngineTest, ReferencesAndTimersToADestroyedComponentReadNullAndDoNothing) {
    const char* scene = R"({"roots": [{"name": "O", "components": [{"type": "Probe"}]}]})";
    h.loadText(scene);
    auto* o = h.find("O");
    auto* p = o->get<Probe>();
    // Must answer null after the destruction below without touching the freed probe.
    Ref<Probe> ref(p);
    EXPECT_EQ(ref.get(), p);
    p->Invoke(&Probe::Mark, 0.5f);
    callLater(p, 0.5f, &Probe::Mark);
    callLater(p, 0.2f, [](Probe& q) { q.log.push_back("early"); });
    bool fired = false;
    // The flag lives outside the probe, because the probe's log cannot be read once the probe is
    // freed.
    callLater(p, 0.5f, [&fired](Probe&) { fired = true; });
    h.run(0.3f);
    // At 0.3 s just the 0.2 s timer has fired. This shows that timers do run, so the silence after
    // the destruction means something.
    EXPECT_EQ(p->log, (std::vector<std::string>{"early"}));
    h.e().Destroy(o);
    h.frames(1);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref);
    h.run(1.0f);  // neither the delayed call nor the timers reach the destroyed probe
    EXPECT_FALSE(fired);

    // Two engines made alike give their probes the same serial.
    Harness first;
    // Stays alive while the second engine is in use, so the reference is refused for belonging to
    // another engine and not because its probe was freed.
    first.loadText(scene);
    Ref<Probe> fromFirst(first.find("O")->get<Probe>());
    Harness second;  // the current engine from here on
    second.loadText(scene);
    auto* again = second.find("O")->get<Probe>();
    // Without equal serials the null below would prove nothing, as a plain serial look-up would
    // miss too.
    ASSERT_EQ(fromFirst.serial(), again->serial());
    EXPECT_EQ(fromFirst.get(), nullptr) << "a reference from the first engine is not the second's probe";
    // The counterpart: a reference made in the current engine does resolve.
    EXPECT_EQ(Ref<Probe>(again).get(), again);
}

TEST_F(EngineTest, BrokenSceneDataNamesTheObjectAndTheField) {
    // `expect` is searched for within the message, so the message may say more around it.
    struct Case { const char* json; const char* expect; };
    const Case cases[] = {
        {R"({"roots": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "buddy": "A/Nope"}]}]}]})",
         "A/B (Probe): field 'buddy': no object at 'A/Nope'"},
        {R"({"roots": [{"name": "A", "components": [{"type": "Probe", "budy": "A"}]}]})",
         "A (Probe): unknown field 'budy'"},
        {R"({"roots": [{"name": "A", "components": [{"type": "Label", "text": "x"}]}]})",
         "A (Label): field 'font': missing required font"},
        {R"({"roots": [{"name": "A", "components": [{"type": "Image", "sprite": "no_such_picture"}]}]})",
         "field 'sprite': no picture 'no_such_picture'"},
        {R"({"roots": [{"name": "A", "components": [{"type": "Nope"}]}]})", "A: unknown component class 'Nope'"},
        {R"({"roots": [{"name": "A", )", "broken JSON"},
    };
    // One engine takes all the cases in turn, so a failed load must leave it able to try the next
    // scene.
    for (auto& c : cases) {
        try {
            h.loadText(c.json);
            // Reached when the load did not throw. The failure is recorded without stopping, so
            // the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const SceneError& ex) {
            EXPECT_NE(std::string(ex.what()).find(c.expect), std::string::npos) << ex.what();
        }
    }
}
