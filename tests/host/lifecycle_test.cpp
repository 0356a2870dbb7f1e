// The object model's traps, closed: a scene load asked for from inside the loop waits for the end
// of the frame, an object destroyed from inside it stops at once and goes at the frame's end,
// and a spawn made during creation finishes its own subtree only.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Calls `act` from the callback named by `when`, once.
class Trigger : public Behaviour {
public:
    std::string when;
    std::function<void(Behaviour&)> act;
    void OnCreate() override {
        Operation("Later", [this] { Fire("delayed call"); });
        CallLater("Later", 0);
        StartRoutine(Wait());
    }
    void OnFirstFrame() override { Fire("first frame"); }
    void PhysicsTick() override { Fire("physics tick"); }
    void FrameTick() override { Fire("frame tick"); }

private:
    Routine Wait() {
        co_await NextFrame{};
        Fire("routine");
    }
    void Fire(const char* moment) {
        if (fired_ || when != moment) return;
        fired_ = true;
        act(*this);
    }
    bool fired_ = false;
};

class Ticker : public Behaviour {
public:
    int* ticks = nullptr;
    void FrameTick() override { ++*ticks; }
    void PhysicsTick() override { ++*ticks; }
};

TEST(SceneLoadInsideTheLoop, WaitsForTheEndOfTheFrameFromEveryMoment) {
    for (const char* moment :
         {"first frame", "physics tick", "frame tick", "routine", "delayed call"}) {
        SCOPED_TRACE(moment);
        Host host;
        int ticks = 0;
        bool returned = false, callerAliveAfterCall = false;
        host.RegisterScene("Big", [&](Host& h) {
            auto& t = h.Create("caller").Add<Trigger>();
            t.when = moment;
            t.act = [&](Behaviour& self) {
                returned = self.GetHost().LoadSceneNow("Small");
                // Still whole: nothing is freed while the loop walks it.
                callerAliveAfterCall = !self.Object().Destroyed() && h.Find("caller");
            };
            // Behaviours after the caller: the loop walks on past it in the same frame.
            for (int i = 0; i < 16; ++i)
                h.Create("ticker").Add<Ticker>().ticks = &ticks;
        });
        host.RegisterScene("Small", [](Host& h) { h.Create("small"); });
        ASSERT_TRUE(host.LoadSceneNow("Big"));
        for (int i = 0; i < 3 && host.SceneName() == "Big"; ++i)
            host.RunFrame(kFrame);
        EXPECT_TRUE(returned);
        EXPECT_TRUE(callerAliveAfterCall);
        EXPECT_EQ(host.SceneName(), "Small");
        EXPECT_TRUE(host.Find("small"));
        EXPECT_FALSE(host.Find("caller"));
        int before = ticks;
        host.RunFrame(kFrame);
        EXPECT_EQ(ticks, before) << "the old scene's behaviours are gone";
    }
}

// Destroy from inside the loop: the object (and its children) stops at once, everything stays
// valid to the end of the frame, the caller included when it destroyed itself, and then it goes.
TEST(DestroyInsideTheLoop, StopsAtOnceAndFreesAtTheEndOfTheFrameFromEveryMoment) {
    for (const char* moment :
         {"first frame", "physics tick", "frame tick", "routine", "delayed call"}) {
        for (const std::string target : {"caller", "made before", "made after"}) {
            SCOPED_TRACE(std::string(moment) + ", destroying " + target);
            Host host;
            std::map<std::string, int> ticks;
            // The target's ticks, with its child's.
            auto targetTicks = [&] {
                return ticks[target] + (target == "made after" ? ticks["child"] : 0);
            };
            int ticksAtCall = -1;
            bool stillWhole = false;
            Ref<GameObject> gone;
            host.RegisterScene("S", [&](Host& h) {
                h.Create("made before").Add<Ticker>().ticks = &ticks["made before"];
                GameObject& caller = h.Create("caller");
                auto& t = caller.Add<Trigger>();
                caller.Add<Ticker>().ticks = &ticks["caller"];
                GameObject& after = h.Create("made after");
                after.Add<Ticker>().ticks = &ticks["made after"];
                h.Create("child", &after.GetNode()).Add<Ticker>().ticks = &ticks["child"];
                t.when = moment;
                t.act = [&](Behaviour& self) {
                    GameObject* victim = self.GetHost().Find(target);
                    ASSERT_NE(victim, nullptr);
                    gone = victim;
                    self.GetHost().Destroy(*victim);
                    ticksAtCall = targetTicks();
                    // Nothing is freed yet: the object, its children and the caller are whole.
                    stillWhole = gone && gone->Destroyed() && self.Object().Name() == "caller" &&
                                 gone->GetNode().Children().size() == (target == "made after");
                };
            });
            ASSERT_TRUE(host.LoadSceneNow("S"));
            for (int i = 0; i < 3 && ticksAtCall < 0; ++i)
                host.RunFrame(kFrame);
            ASSERT_GE(ticksAtCall, 0) << "the trigger never fired";
            EXPECT_TRUE(stillWhole);
            EXPECT_EQ(targetTicks(), ticksAtCall) << "ticked after it was destroyed";
            EXPECT_FALSE(gone) << "freed at the end of the frame";
            EXPECT_EQ(host.Find(target), nullptr);
            EXPECT_EQ(host.Find("child") == nullptr, target == "made after");
            const std::map<std::string, int> then = ticks;
            host.RunFrame(kFrame);
            EXPECT_EQ(targetTicks(), ticksAtCall);
            for (const auto& [name, count] : then) {
                const bool destroyed =
                    name == target || (name == "child" && target == "made after");
                if (!destroyed) {
                    EXPECT_GT(ticks[name], count) << name << " goes on";
                }
            }
        }
    }
}

TEST(SceneLoadInsideTheLoop, AnUnknownSceneIsRefusedAndALoadDuringABuildWaitsForTheNextFrame) {
    Host host;
    bool unknown = true;
    host.RegisterScene("A", [&](Host& h) {
        unknown = h.LoadSceneNow("Nowhere");
        h.LoadSceneNow("B");  // from the builder itself: A is whole first
        h.Create("a");
    });
    host.RegisterScene("B", [](Host& h) { h.Create("b"); });
    ASSERT_TRUE(host.LoadSceneNow("A"));
    EXPECT_FALSE(unknown);
    EXPECT_EQ(host.SceneName(), "A");
    EXPECT_TRUE(host.Find("a"));
    host.RunFrame(kFrame);
    EXPECT_EQ(host.SceneName(), "B");
    EXPECT_FALSE(host.Find("a"));
    EXPECT_TRUE(host.Find("b"));
}

// Logs the start and end of its OnCreate, and spawns its template in between.
class Builder : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    Template child;
    void OnCreate() override {
        log->push_back(Object().Name() + " begin");
        if (child.build) Spawn(child, {}, 0);
        log->push_back(Object().Name() + " end");
    }
};

TEST(SpawnDuringCreation, FinishesItsOwnSubtreeBeforeTheSiblingsOfTheOuterBuild) {
    std::vector<std::string> log;
    auto builder = [&log](const char* name, Template child = {}) {
        return Template{name, [&log, child](GameObject& root) {
                            auto& b = root.Add<Builder>();
                            b.log = &log;
                            b.child = child;
                        }};
    };
    // a spawns x, which spawns y; b and c are a's siblings in the scene.
    Template y = builder("y");
    Template x = builder("x", y);
    Host host;
    host.RegisterScene("S", [&](Host& h) {
        for (const char* name : {"a", "b", "c"}) {
            auto& b = h.Create(name).Add<Builder>();
            b.log = &log;
            if (std::string(name) == "a") b.child = x;
        }
    });
    host.LoadSceneNow("S");
    std::vector<std::string> want = {"a begin", "x begin", "y begin", "y end",   "x end",
                                     "a end",   "b begin", "b end",   "c begin", "c end"};
    EXPECT_EQ(log, want);

    // The same from a spawn made in a frame tick: its subtree is whole when Spawn returns.
    log.clear();
    host.RunFrame(kFrame);
    GameObject& made = host.Spawn(x, {}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"x begin", "y begin", "y end", "x end"}));
    EXPECT_EQ(made.Name(), "x");
}

}  // namespace
}  // namespace kb
