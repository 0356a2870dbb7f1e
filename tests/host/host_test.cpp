/*
 * Drives a Host frame by frame with small probe behaviours and services, and checks what it calls,
 * in which order and at what game time. Most tests build a scene or a few objects, call RunFrame
 * with a fixed frame length, then compare a log or counter that the probes filled. Later groups
 * check lookups by type, name and path, which are asked both before and after the thing exists,
 * since a remembered answer must not go stale. The last groups pin the random numbers and the
 * number texts. The logs belong to the tests and probes hold plain pointers to them, so a log is
 * declared before its Host and outlives it.
 */
#include "platform/host/host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/host/numbers.hpp"

namespace kb {
namespace {

// One frame of this length is worth one physics step, so frame counts and step counts can be
// compared directly; half of it runs no step until a second half completes it.
constexpr float kFrame = 1.0f / 60.0f;

// Writes every callback it receives into a shared log.
class Logger : public Behaviour {
public:
    // The log is borrowed, so that several loggers and a StepProbe can write into one vector and
    // their relative order can be read from it.
    explicit Logger(std::vector<std::string>* log) : log_(log) {}
    void OnCreate() override { log_->push_back("create " + Object().Name()); }
    void OnFirstFrame() override { log_->push_back("first " + Object().Name()); }
    void FrameTick() override { log_->push_back("frame " + Object().Name()); }
    void PhysicsTick() override { log_->push_back("physics " + Object().Name()); }

private:
    std::vector<std::string>* log_;
};

// Marks each physics step in the same log the behaviours write to, which shows where the step
// falls between their physics and frame ticks.
class StepProbe : public HostService {
public:
    explicit StepProbe(std::vector<std::string>* log) : log_(log) {}
    void Step(Host&, float) override { log_->push_back("step"); }

private:
    std::vector<std::string>* log_;
};

// Both creates come before either first-frame call, so a behaviour's OnFirstFrame can count on the
// other objects of its scene having had OnCreate. Within a frame the physics ticks run, then the
// services' step, then the frame ticks.
TEST(HostLoop, FirstFrameOnlyAfterWholeSceneIsCreatedAndPhysicsBeforeStep) {
    std::vector<std::string> log;
    Host host;
    host.AddService<StepProbe>(&log);
    host.RegisterScene("S", [&](Host& h) {
        h.Create("a").Add<Logger>(&log);
        h.Create("b").Add<Logger>(&log);
    });
    host.LoadSceneNow("S");
    host.RunFrame(kFrame);
    std::vector<std::string> want = {"create a",  "create b", "first a", "first b", "physics a",
                                     "physics b", "step",     "frame a", "frame b"};
    EXPECT_EQ(log, want);
}

TEST(HostLoop, PhysicsStepsFollowAccumulatedTimeClamped) {
    std::vector<std::string> log;
    Host host;
    host.AddService<StepProbe>(&log);
    // Two half frames give 0 and then 1 step: the first half is carried over, not lost or rounded
    // up.
    host.RunFrame(kFrame / 2);
    EXPECT_EQ(log.size(), 0u);
    host.RunFrame(kFrame / 2);
    EXPECT_EQ(log.size(), 1u);
    log.clear();
    // Of the 5 s only 0.1 s counts, and 0.1 s at 60 steps a second is 6 steps; unclamped it would
    // be 300.
    host.RunFrame(5.0f);  // a long hitch runs at most 0.1 s of physics
    EXPECT_EQ(log.size(), 6u);
}

TEST(HostLoop, InactiveObjectIsCreatedWhenFirstActivated) {
    std::vector<std::string> log;
    Host host;
    GameObject* panel = nullptr;
    host.RegisterScene("S", [&](Host& h) {
        panel = &h.Create("panel");
        panel->Add<Logger>(&log);
        // Switched off while the scene is still being built, before any callback has run, so
        // OnCreate has to wait as well.
        panel->SetActive(false);
    });
    host.LoadSceneNow("S");
    host.RunFrame(kFrame);
    EXPECT_TRUE(log.empty());
    // Activation calls OnCreate inside SetActive, without a frame in between; OnFirstFrame still
    // waits for the next RunFrame.
    panel->SetActive(true);
    EXPECT_EQ(log, std::vector<std::string>{"create panel"});
    host.RunFrame(kFrame);
    EXPECT_EQ(log[1], "first panel");
}

TEST(HostLoop, SpawnCreatesAtOnceFirstFrameNextFrame) {
    std::vector<std::string> log;
    Host host;
    // The template's function puts the components on the new root before Spawn returns, so
    // OnCreate has already been logged by then.
    Template t{"box", [&](GameObject& root) { root.Add<Logger>(&log); }};
    Node& parent = host.Create("parent").GetNode();
    parent.SetPosition({10, 0, 0});
    host.RunFrame(kFrame);
    // The position passed to Spawn is in world terms even with a parent: x = 12 under a parent at
    // x = 10 is stored as a local x of 2.
    GameObject& box = host.Spawn(t, {12, 3, 0}, 30, &parent);
    EXPECT_EQ(log, std::vector<std::string>{"create box"});
    EXPECT_FLOAT_EQ(box.GetNode().Position().x, 12);
    EXPECT_FLOAT_EQ(box.GetNode().LocalPosition().x, 2);
    EXPECT_FLOAT_EQ(box.GetNode().Rotation(), 30);
    host.RunFrame(kFrame);
    EXPECT_EQ(log[1], "first box");
}

// ---- routines -------------------------------------------------------------------------------

class RoutineUser : public Behaviour {
public:
    std::vector<std::string> log;
    // Runs as far as the first co_await inside StartRoutine itself, so step0 is logged before any
    // further frame. It then waits one frame, and after that half a second of game time.
    Routine Counter() {
        log.push_back("step0");
        co_await NextFrame{};
        log.push_back("step1");
        co_await Seconds{0.5f};
        log.push_back("step2");
    }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    // The same, counting into a number that outlives the behaviour.
    static Routine ForeverInto(int& steps) {
        // The reference is kept across every wait, so the int must outlive the routine and not
        // just the call that starts it.
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    int ticks = 0;
};

TEST(Routines, FirstStepAtOnceThenFrameThenSeconds) {
    Host host;
    auto& u = host.Create("u").Add<RoutineUser>();
    host.RunFrame(kFrame);
    u.StartRoutine("c", u.Counter());
    EXPECT_EQ(u.log, std::vector<std::string>{"step0"});
    host.RunFrame(kFrame);
    EXPECT_EQ(u.log.size(), 2u);
    double resumedAt = 0;
    // Bounded to 60 frames, twice what the wait needs, so a routine that does not resume fails the
    // ASSERT below instead of hanging the test.
    for (int i = 0; i < 60 && u.log.size() < 3; ++i) {
        host.RunFrame(kFrame);
        resumedAt = host.Time();
    }
    ASSERT_EQ(u.log.size(), 3u);
    // The half second counts from the second frame, in which step1 ran, hence the two frames taken
    // off. A wait can only end on a frame, so up to one frame of lateness is allowed.
    EXPECT_NEAR(resumedAt - 2 * kFrame, 0.5, kFrame + 1e-6);
    EXPECT_FALSE(u.IsRoutineRunning("c"));
}

TEST(Routines, StopByNameAndOnDeactivationOrDestroy) {
    Host host;
    auto& u = host.Create("u").Add<RoutineUser>();
    host.RunFrame(kFrame);
    // Starting runs the first tick at once and the next frame adds one, which makes 2. Stopping a
    // name that is not running leaves the loop alone, so it goes on to 3.
    u.StartRoutine("loop", u.Forever());
    host.RunFrame(kFrame);
    EXPECT_EQ(u.ticks, 2);
    u.StopRoutine("other");
    host.RunFrame(kFrame);
    EXPECT_EQ(u.ticks, 3);
    u.StopRoutine("loop");
    host.RunFrame(kFrame);
    EXPECT_EQ(u.ticks, 3);

    u.StartRoutine("loop", u.Forever());
    // Deactivation ends the routine for good rather than suspending it: after reactivation the
    // count stays at 4, the 3 from before plus the restart's own first step.
    u.Object().SetActive(false);
    host.RunFrame(kFrame);
    u.Object().SetActive(true);
    host.RunFrame(kFrame);
    EXPECT_EQ(u.ticks, 4);  // only its first step ran
    EXPECT_FALSE(u.IsRoutineRunning("loop"));

    // The count lives outside the behaviour here because u may not be read once its object has
    // been destroyed.
    int steps = 0;
    u.StartRoutine("loop", RoutineUser::ForeverInto(steps));
    ASSERT_EQ(steps, 1);
    host.Destroy(u.Object());
    for (int i = 0; i < 3; ++i)
        host.RunFrame(kFrame);  // must not resume into a destroyed behaviour
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(host.ObjectCount(), 0u);
}

// ---- delayed calls --------------------------------------------------------------------------

class Caller : public Behaviour {
public:
    int calls = 0;
    double calledAt = -1;
    void OnCreate() override {
        // Registers the name that CallLater looks up. As this happens in OnCreate, the tests run a
        // frame after adding a Caller before they ask for a call.
        Operation("Ping", [this] {
            ++calls;
            calledAt = Time();
        });
    }
};

TEST(DelayedCalls, ByNameAfterDelayAndCancelledByDestroy) {
    Host host;
    auto& a = host.Create("a").Add<Caller>();
    auto& b = host.Create("b").Add<Caller>();
    host.RunFrame(kFrame);
    a.CallLater("Ping", 0.25f);
    b.CallLater("Ping", 0.25f);
    a.CallLater("Unknown", 0.1f);  // no such operation: nothing happens
    host.Destroy(b.Object());
    // b itself cannot be asked for its calls after it is gone; the Ref turning empty is what shows
    // that the object went while its call was still pending.
    Ref<Caller> bRef(&b);
    double start = host.Time();
    for (int i = 0; i < 30; ++i)
        host.RunFrame(kFrame);
    EXPECT_EQ(a.calls, 1);
    // The call comes in the first frame at or after the delay, so it may be late by up to one
    // frame.
    EXPECT_NEAR(a.calledAt - start, 0.25, kFrame + 1e-6);
    EXPECT_FALSE(bRef);
}

// Setting the clock back or forth moves what waits with it: a wait of 0.5 s and a call 0.25 s
// off still come that long after they were asked for.
TEST(DelayedCalls, SettingTheClockMovesEveryPendingWaitWithIt) {
    // One jump far ahead, one back to the start and one a few seconds ahead. If the due times
    // stayed put, the jump to 1000 would end both waits in the next frame, and the jump to 0 would
    // lengthen them by the four frames already run.
    for (double to : {1000.0, 0.0, 3.25}) {
        SCOPED_TRACE(to);
        Host host;
        host.RunFrame(kFrame);
        host.RunFrame(kFrame);
        auto& u = host.Create("u").Add<RoutineUser>();
        auto& c = host.Create("c").Add<Caller>();
        host.RunFrame(kFrame);
        u.StartRoutine("c", u.Counter());
        host.RunFrame(kFrame);  // now waiting its 0.5 s
        c.CallLater("Ping", 0.25f);
        host.SetTime(to);
        EXPECT_EQ(host.Time(), to);
        int framesToStep2 = 0, framesToPing = 0;
        for (int i = 1; i <= 60 && (u.log.size() < 3 || c.calls == 0); ++i) {
            host.RunFrame(kFrame);
            if (u.log.size() == 3 && framesToStep2 == 0) framesToStep2 = i;
            if (c.calls == 1 && framesToPing == 0) framesToPing = i;
        }
        // Exact frame counts, not a tolerance: 0.5 s at 60 frames a second is 30 frames and 0.25 s
        // is 15, whatever the clock was set to.
        EXPECT_EQ(framesToStep2, 30);
        EXPECT_EQ(framesToPing, 15);
    }
}

// ---- pause ----------------------------------------------------------------------------------

TEST(Pause, GameTimeStandsStillWhileFramesGoOn) {
    std::vector<std::string> log;
    Host host;
    host.AddService<StepProbe>(&log);
    auto& u = host.Create("u").Add<RoutineUser>();
    auto& c = host.Create("c").Add<Caller>();
    auto& l = host.Create("l").Add<Logger>(&log);
    (void)l;
    host.RunFrame(kFrame);
    u.StartRoutine("c", u.Counter());
    host.RunFrame(kFrame);  // now waiting half a second
    c.CallLater("Ping", 0.1f);
    const double time = host.Time();
    const uint64_t steps = host.PhysicsSteps();

    host.SetPaused(true);
    log.clear();
    // 120 frames are 2 s of real time, well past both the 0.5 s wait and the 0.1 s delay, so
    // either would have ended if it counted anything but game time.
    for (int i = 0; i < 120; ++i)
        host.RunFrame(kFrame);
    EXPECT_EQ(host.Time(), time);
    EXPECT_EQ(host.DeltaTime(), 0.0f);
    EXPECT_EQ(host.PhysicsSteps(), steps);
    EXPECT_EQ(u.log.size(), 2u) << "the wait is not over";
    EXPECT_EQ(c.calls, 0) << "nor is the delay";
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame l"), 120) << "frame ticks go on";
    EXPECT_EQ(std::count(log.begin(), log.end(), "step"), 0);

    host.SetPaused(false);
    // 40 frames are about 0.67 s, enough to finish the full 0.5 s wait that was barely begun when
    // the pause came.
    for (int i = 0; i < 40; ++i)
        host.RunFrame(kFrame);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(u.log.size(), 3u);
    EXPECT_NEAR(host.Time() - time, 40 * kFrame, 1e-4);
}

// ---- scenes and singletons -------------------------------------------------------------------

class KeptThing : public Behaviour {
public:
    // Static, so it outlasts any one Host. It is a Ref rather than a plain pointer, so it reads as
    // empty once the object it names is destroyed.
    static Ref<KeptThing> instance;
    int value = 0;
    // The first one registered survives scene loads, and a later copy removes its own object, as
    // the object count in the scene test shows.
    void OnCreate() override { RegisterKeptSingleton(*this); }
};
Ref<KeptThing> KeptThing::instance;

class SceneThing : public Behaviour {
public:
    static Ref<SceneThing> instance;
    // Lasts only as long as its scene. A second one in the same scene is left alone and just does
    // not become the instance.
    void OnCreate() override { RegisterSceneSingleton(*this); }
};
Ref<SceneThing> SceneThing::instance;

TEST(Scenes, LoadReplacesObjectsKeepsSurvivorsAndSingletonsFollowTheirRules) {
    Host host;
    auto scene = [](Host& h) {
        h.Create("kept").Add<KeptThing>();
        h.Create("local").Add<SceneThing>();
        h.Create("second local").Add<SceneThing>();
        h.Create("plain");
    };
    host.RegisterScene("A", scene);
    host.RegisterScene("B", scene);
    host.LoadSceneNow("A");
    host.RunFrame(kFrame);
    KeptThing* first = KeptThing::instance.Get();
    SceneThing* local = SceneThing::instance.Get();
    ASSERT_TRUE(first && local);
    EXPECT_EQ(&local->Object(), host.Find("local"));  // the second copy did not register
    EXPECT_TRUE(host.Find("second local"));           // ...and did not destroy itself
    first->value = 42;

    Ref<GameObject> plain(host.Find("plain"));
    // Unlike LoadSceneNow this only asks for the change; the old scene's objects stay usable until
    // the end of the next frame.
    host.LoadScene("B");
    EXPECT_TRUE(plain);  // takes effect at the end of the frame
    host.RunFrame(kFrame);
    host.RunFrame(kFrame);
    EXPECT_FALSE(plain);
    EXPECT_EQ(KeptThing::instance.Get(), first);
    // The same address could in principle hold a new object; the value set before the load shows
    // that it is the same one.
    EXPECT_EQ(KeptThing::instance->value, 42);
    // Scene B builds four objects including its own "kept". Only three of them remain beside the
    // survivor, so B's copy of "kept" has gone.
    EXPECT_EQ(host.FindAllWithTag("Untagged").size(), 4u);  // one kept + three of scene B
    ASSERT_TRUE(SceneThing::instance);
    EXPECT_NE(SceneThing::instance.Get(), local);  // re-registered in the new scene
    EXPECT_EQ(host.SceneName(), "B");
}

TEST(Objects, FindSkipsInactiveAndWorldTransformsCompose) {
    Host host;
    GameObject& p = host.Create("parent");
    p.GetNode().SetLocalPosition({1, 2, 0});
    p.GetNode().SetLocalRotation(90);
    p.GetNode().SetLocalScale({2, 2, 1});
    GameObject& c = host.Create("child", &p.GetNode());
    c.GetNode().SetLocalPosition({1, 0, 0});
    c.SetTag("T");
    // Scale first, then turn, then move: local (1, 0) doubled is (2, 0), turned by 90 degrees is
    // (0, 2), and moved by (1, 2) is (1, 4).
    Vec3 w = c.GetNode().Position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 4, 1e-5);
    EXPECT_FLOAT_EQ(c.GetNode().Rotation(), 90);
    // Setting a world position has to undo the parent's move, turn and scale to find the local
    // one; reading it back checks that round trip.
    c.GetNode().SetPosition({5, 5, 0});
    EXPECT_NEAR(c.GetNode().Position().x, 5, 1e-5);
    EXPECT_EQ(host.FindWithTag("T"), &c);
    // The child's own active flag is untouched; it drops out of both searches because its parent
    // is inactive.
    p.SetActive(false);
    EXPECT_EQ(host.FindWithTag("T"), nullptr);
    EXPECT_EQ(host.Find("child"), nullptr);
}

TEST(Objects, FindPathWalksActiveChildrenByName) {
    Host host;
    GameObject& panel = host.Create("Panel");
    GameObject& box = host.Create("Box", &panel.GetNode());
    GameObject& button = host.Create("Btn", &box.GetNode());
    host.Create("Hidden", &box.GetNode()).SetActive(false);
    // A path may start at any active object, not just a root, so "Box/Btn" is found. Each further
    // name must be a direct child, so "Panel/Btn" is not, and a trailing slash asks for a child
    // with an empty name.
    const struct {
        const char* path;
        GameObject* want;
    } cases[] = {
        {"Panel", &panel},       {"Panel/Box", &box},  {"Panel/Box/Btn", &button},
        {"Panel/Btn", nullptr},  {"Box/Btn", &button}, {"Panel/Box/Hidden", nullptr},
        {"Panel/Box/", nullptr}, {"", nullptr},        {"Panel/Nothing/Btn", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.FindPath(c.path), c.want) << c.path;
    box.SetActive(false);
    EXPECT_EQ(host.FindPath("Panel/Box/Btn"), nullptr) << "below an inactive object";
}

struct Shape : Component {};
struct Box final : Shape {};
struct Circle final : Shape {};
// Looks itself and a Box up on its object as soon as it is attached.
struct Finder final : Component {
    // Get has to see the component during its own Add, so it must already be in the object's list
    // when OnAttached runs.
    void OnAttached() override {
        self = Object().Get<Finder>();
        box = Object().Get<Box>();
    }
    Finder* self = nullptr;
    Box* box = nullptr;
};

TEST(Objects, GetFindsTheFirstComponentOfATypeAsComponentsComeAndGo) {
    Host host;
    GameObject& o = host.Create("o");
    // Asked before anything is attached: an answer of "none" must not outlast the next Add.
    EXPECT_EQ(o.Get<Shape>(), nullptr);
    EXPECT_EQ(o.Get<Box>(), nullptr);
    // Attached first, so it stays the answer for Shape even after Box, another Shape, has joined
    // it.
    Circle& circle = o.Add<Circle>();
    EXPECT_EQ(o.Get<Shape>(), &circle);
    EXPECT_EQ(o.Get<Box>(), nullptr);
    Box& box = o.Add<Box>();
    Finder& finder = o.Add<Finder>();
    struct Case {
        const char* what;
        const void* got;
        const void* want;
    };
    const Case cases[] = {
        {"a base: the first attached", o.Get<Shape>(), &circle},
        {"the exact type", o.Get<Box>(), &box},
        {"asked again", o.Get<Box>(), &box},
        {"the other exact type", o.Get<Circle>(), &circle},
        {"any component", o.Get<Component>(), &circle},
        {"itself while being attached", finder.self, &finder},
        {"another while being attached", finder.box, &box},
        {"a type it lacks", o.Get<Logger>(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// An interface beside Component, as the drawables are: a cast to it moves the pointer.
struct Marked {
    // Being virtual, it makes Marked a polymorphic type, which dynamic_cast needs to cast from it
    // and keeps deletion through it well defined.
    virtual ~Marked() = default;
    int mark = 0;
};
struct MarkedBox final : Shape, Marked {};
struct MarkedLogger final : Logger, Marked {
    // The null log is not written to, because the test that adds this type runs no frames and so
    // no callback comes.
    MarkedLogger() : Logger(nullptr) {}
};
// Each N is a type of its own, which gives the cast memory as many different kinds to hold as a
// test cares to ask for.
template <int N>
struct Many final : Shape, Marked {};

// The remembered casts answer as dynamic_cast does, for every kind of component and every
// object of a kind, across to an interface as well as down, however many kinds have been asked.
TEST(Objects, ComponentCastsAnswerAsDynamicCastDoes) {
    Host host;
    GameObject& o = host.Create("o");
    // Two MarkedBox objects on purpose: what is remembered for a type must fit each object of it,
    // so an answer cannot be the pointer found for the first one.
    std::vector<Component*> all{&o.Add<Circle>(),    &o.Add<Box>(),          &o.Add<MarkedBox>(),
                                &o.Add<MarkedBox>(), &o.Add<MarkedLogger>(), &o.Add<Finder>()};
    // Expands to one Add for each of Many<0> to Many<79>, since a template argument cannot come
    // from a run-time loop.
    [&]<int... N>(std::integer_sequence<int, N...>) {
        (all.push_back(&o.Add<Many<N>>()), ...);
    }
    (std::make_integer_sequence<int, 80>{});
    for (int round = 0; round < 2; ++round) {  // the second round from what was remembered
        for (Component* c : all) {
            SCOPED_TRACE(typeid(*c).name());
            EXPECT_EQ(ComponentAs<Marked>(c), dynamic_cast<Marked*>(c));
            EXPECT_EQ(ComponentAs<const Marked>(c), dynamic_cast<const Marked*>(c));
            EXPECT_EQ(ComponentAs<Behaviour>(c), dynamic_cast<Behaviour*>(c));
            EXPECT_EQ(ComponentAs<Shape>(c), dynamic_cast<Shape*>(c));
            EXPECT_EQ(ComponentAs<Box>(c), dynamic_cast<Box*>(c));
            EXPECT_EQ(ComponentAs<Component>(c), c);
        }
    }
    // Compared as void* because only the raw addresses matter: Marked is the second base of
    // MarkedBox, so its part begins after the Shape part.
    EXPECT_NE(static_cast<void*>(ComponentAs<Marked>(all[2])), static_cast<void*>(all[2]))
        << "the interface sits elsewhere in the object";
    EXPECT_EQ(ComponentAs<Marked>(nullptr), nullptr);
    // The 80 Many types, two MarkedBox and one MarkedLogger make 83; Circle, Box and Finder have
    // no Marked.
    EXPECT_EQ(o.GetAll<Marked>().size(), 83u);
}

struct OtherProbe final : HostService {};

TEST(Services, FoundByTypeBeforeAndAfterEachIsAdded) {
    Host host;
    std::vector<std::string> log;
    // Asked before it exists: the answer "none" must not outlast its AddService.
    EXPECT_EQ(host.FindService<StepProbe>(), nullptr);
    EXPECT_EQ(host.FindService<OtherProbe>(), nullptr);
    StepProbe& probe = host.AddService<StepProbe>(&log);
    EXPECT_EQ(host.FindService<StepProbe>(), &probe);
    EXPECT_EQ(host.FindService<OtherProbe>(), nullptr);
    // Adding a second service must correct its own remembered "none" without disturbing the answer
    // already held for the first.
    OtherProbe& other = host.AddService<OtherProbe>();
    EXPECT_EQ(host.FindService<OtherProbe>(), &other);
    EXPECT_EQ(host.FindService<StepProbe>(), &probe);
}

// Logs the hooks it has, under its name; the first one adds `late` in its BeginFrame of frame 2.
struct HookProbe : HostService {
    HookProbe(std::string n, std::vector<std::string>* l, bool begins)
        : name(std::move(n)), log(l), begins(begins) {}
    void BeginFrame(Host& host) override {
        // With begins off this goes to the base version, so the probe counts as a service that
        // leaves the hook empty.
        if (!begins) return HostService::BeginFrame(host);
        log->push_back(name + " begin");
        // Adds to the host's services while the host is walking them. The frame check keeps it to
        // one addition, and the late probe has addsLate off, so it adds none itself.
        if (addsLate && host.FrameCount() == 2) host.AddService<HookProbe>("late", log, true);
    }
    void Draw(Host&) override { log->push_back(name + " draw"); }
    std::string name;
    std::vector<std::string>* log;
    bool begins;
    bool addsLate = false;
};

TEST(Services, EachHookReachesTheServicesThatHaveItInTheOrderTheyCame) {
    // Services that leave a hook empty drop out of it; one added while a hook is being walked
    // has that hook from the same walk on; the others keep theirs.
    Host host;
    std::vector<std::string> log;
    host.AddService<OtherProbe>();  // no hook of its own
    host.AddService<HookProbe>("a", &log, true).addsLate = true;
    host.AddService<HookProbe>("b", &log, false);  // draws, but leaves BeginFrame as it is
    for (int i = 0; i < 3; ++i)
        host.RunFrame(kFrame);
    // "late" is added by "a" during the BeginFrame walk of frame 2 and still gets its begin in
    // that walk. It draws last because it came last, and "b" logs no begin at all.
    const std::vector<std::string> want = {
        "a begin", "a draw",     "b draw",                          // frame 1
        "a begin", "late begin", "a draw", "b draw", "late draw",   // frame 2
        "a begin", "late begin", "a draw", "b draw", "late draw"};  // frame 3
    EXPECT_EQ(log, want);
}

// An interface a lower layer declares, and the higher layer's service that implements it.
struct Answers : HostService {
    virtual int Answer() const = 0;
};
struct Sage final : Answers {
    int Answer() const override { return 7; }
};

TEST(Services, FoundByAnInterfaceTheyServe) {
    Host host;
    EXPECT_EQ(host.FindService<Answers>(), nullptr);
    Sage& sage = host.AddService<Sage>();
    // Adding a service files it under its own type only; a base class it derives from is not
    // searched until ServeAs names it.
    EXPECT_EQ(host.FindService<Answers>(), nullptr) << "only once it is served as one";
    // Also has to replace the "none" remembered from the two lookups before it. Sage stays
    // findable under its own type as well.
    host.ServeAs<Answers>(sage);
    ASSERT_NE(host.FindService<Answers>(), nullptr);
    EXPECT_EQ(host.FindService<Answers>()->Answer(), 7);
    EXPECT_EQ(host.FindService<Sage>(), &sage);
}

TEST(Objects, WhatIsDestroyedGoesAndTheRestKeepTheirCreationOrder) {
    // The oldest, the newest and a reparented child between them, in frames of their own and
    // together.
    Host host;
    std::vector<GameObject*> made;
    for (const char* name : {"a", "b", "c", "d", "e"})
        made.push_back(&host.Create(name));
    // Changes the parent only: d keeps its place in creation order, which is why the names still
    // read "abcd" once e is gone.
    made[3]->GetNode().SetParent(&made[1]->GetNode());  // d under b
    auto names = [&] {
        std::string out;
        for (const auto& o : host.Objects())
            out += o->Name();
        return out;
    };
    host.Destroy(*made[4]);
    host.RunFrame(kFrame);
    EXPECT_EQ(names(), "abcd");
    host.Destroy(*made[0]);
    // Destroying a parent takes its children too, so a, b and d all go in one frame and c, from
    // the middle of the list, is left.
    host.Destroy(*made[1]);  // and d with it
    host.RunFrame(kFrame);
    EXPECT_EQ(names(), "c");
    host.Create("f");
    host.Destroy(*made[2]);
    host.RunFrame(kFrame);
    EXPECT_EQ(names(), "f");
}

TEST(Objects, KeptWorldPosesFollowEveryChangeUpTheChain) {
    // A grandchild's world pose is read (and kept), then something above it changes: the next
    // read gives the pose composed afresh, bit for bit.
    Host host;
    GameObject& a = host.Create("a");
    GameObject& b = host.Create("b", &a.GetNode());
    GameObject& c = host.Create("c", &b.GetNode());
    GameObject& other = host.Create("other");
    other.GetNode().SetLocalPosition({-4, 1, 0});
    other.GetNode().SetLocalRotation(30);
    b.GetNode().SetLocalPosition({1, 0, 0});
    c.GetNode().SetLocalPosition({0, 2, 0});
    // Composed parent first, as the walk up the chain always did.
    std::function<Pose(const Node&)> fresh = [&](const Node& n) {
        return n.Parent() ? fresh(*n.Parent()).Then(n.LocalPose()) : n.LocalPose();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes build on each other and must stay in this order: "the new parent moves" only
    // reaches c because the case before it hung b under other.
    const Case cases[] = {
        {"the root moves",
         [&] {
             a.GetNode().SetLocalPosition({3, 4, 0});
         }},
        {"the root turns", [&] { a.GetNode().SetLocalRotation(33.3f); }},
        {"the root scales",
         [&] {
             a.GetNode().SetLocalScale({2, 0.5f, 1});
         }},
        {"the middle moves in world terms",
         [&] {
             b.GetNode().SetPosition({-7, 1.5f, 0});
         }},
        {"the middle turns in world terms", [&] { b.GetNode().SetRotation(-80); }},
        {"the middle is re-parented", [&] { b.GetNode().SetParent(&other.GetNode(), false); }},
        {"the new parent moves",
         [&] {
             other.GetNode().SetLocalPosition({9, 9, 0});
         }},
        {"the middle is re-parented, keeping its place",
         [&] { b.GetNode().SetParent(&a.GetNode(), true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        (void)c.GetNode().Position();  // kept from here
        k.change();
        Pose want = fresh(c.GetNode());
        // Exact equality on floats holds only if the kept pose is composed in the same order as
        // fresh does it; another grouping could differ in the last bits.
        EXPECT_EQ(c.GetNode().Position().x, want.position.x);
        EXPECT_EQ(c.GetNode().Position().y, want.position.y);
        EXPECT_EQ(c.GetNode().Rotation(), want.rotation);
        EXPECT_EQ(c.GetNode().LossyScale().x, want.scale.x);
    }
}

// ---- shared helpers -------------------------------------------------------------------------

TEST(RandomRanges, IntegerExcludesMaxEmptyGivesMinFloatIncludesBoth) {
    Random r(7);
    struct Case {
        int min, max;
    };
    for (Case c : {Case{0, 180}, Case{3, 40}, Case{0, 100}, Case{5, 6}}) {
        // Both start just outside the range of possible results, so the first draw replaces them.
        // With at most 180 values and 20000 draws, missing either end is practically impossible.
        int lo = c.max, hi = c.min - 1;
        for (int i = 0; i < 20000; ++i) {
            int v = r.Range(c.min, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi, c.max - 1);
    }
    EXPECT_EQ(r.Range(4, 4), 4);
    for (int i = 0; i < 1000; ++i) {
        float f = r.Range(0.2f, 1.0f);
        EXPECT_GE(f, 0.2f);
        EXPECT_LE(f, 1.0f);
    }
    // Two generators with the same seed must agree from the first draw on.
    Random a(3), b(3);
    EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));  // seeded runs replay
    // The widest range there is, and its ends.
    Random w(11);
    bool low = false, high = false;
    for (int i = 0; i < 1000; ++i) {
        // The lowest int is written as a subtraction because 2147483648 does not fit an int
        // literal. The width of this range does not fit an int either, so Range must not compute
        // max - min in int.
        const int v = w.Range(-2147483647 - 1, 2147483647);
        low |= v < -1000000000;
        high |= v > 1000000000;
    }
    EXPECT_TRUE(low && high);
}

// The numbers a seed draws are ours, not the standard library's (whose distributions differ
// between libstdc++ and libc++): the same on every platform, pinned here by a hash.
TEST(RandomRanges, TheSameNumbersOnEveryPlatform) {
    Random r(20261231);
    uint64_t h = 1469598103934665603ull;
    // Each step depends on all the values before it, so a changed value, a changed order or an
    // extra draw inside Range alters the final hash. The unsigned multiplication wraps by
    // definition.
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int i = 0; i < 3000; ++i) {
        mix(static_cast<uint32_t>(r.Range(0, 180)));
        // The upper end grows with i, from -7..0 in the first round to -7..2999 in the last, so
        // many different widths are covered.
        mix(static_cast<uint32_t>(r.Range(-7, 1 + i)));
        // Floats go in by their bits, so even a difference in the last place is noticed.
        mix(std::bit_cast<uint32_t>(r.Value()));
        mix(std::bit_cast<uint32_t>(r.Range(0.2f, 1.0f)));
    }
    EXPECT_EQ(h, 18300988213804770635ull);
}

TEST(NumberTexts, DisplayRoundsHalvesAwayComputedRoundsHalvesEven) {
    struct Case {
        float v;
        const char* text;
    };
    // The halves here are exact in binary, so they are real ties: 2.5 gives 3 and -2.5 gives -3. A
    // value that rounds to zero from below loses its sign, so -0.4 is "0" and not "-0".
    for (Case c :
         {Case{123.4f, "123"}, Case{2.5f, "3"}, Case{-2.5f, "-3"}, Case{0.4f, "0"},
          Case{-0.4f, "0"}, Case{99.5f, "100"}, Case{-86.25f, "-86"},
          // Either side of the largest whole numbers written without float formatting.
          Case{9.99999984e17f, "999999984306749440"}, Case{1.00000005e18f, "1000000053026226176"},
          // The largest floats have 39 digits: nothing may be cut off.
          Case{3.4e38f, "339999995214436424907732413799364296704"},
          Case{-3.4028235e38f, "-340282346638528859811704183484516925440"}})
        EXPECT_EQ(FormatWhole(c.v), c.text) << c.v;
    struct ICase {
        double v;
        int want;
    };
    // Ties go to the even neighbour, so 10.5 falls to 10 while 45.5 rises to 46; 63.7 is no tie
    // and simply goes to the nearest whole number.
    for (ICase c : {ICase{10.5, 10}, ICase{45.5, 46}, ICase{63.7, 64}, ICase{-2.5, -2},
                    ICase{35.0, 35}, ICase{1358.125, 1358}})
        EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
}

}  // namespace
}  // namespace kb
