// What is drawn between logic frames: nodes that the last logic frame moved are drawn between their
// poses before and after it, by the pacer's fraction; anything else is drawn where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/frame_pacer.hpp"
#include "platform/host/host.hpp"

namespace kb {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Moves its node along +x at a constant speed in every physics tick, and turns and grows it.
class Mover : public Behaviour {
public:
    float speed = 6;  // units per second
    void PhysicsTick() override {
        Node& n = GetNode();
        Vec3 p = n.LocalPosition();
        n.SetLocalPosition({p.x + speed * FixedDeltaTime(), p.y, p.z});
        n.SetLocalRotation(n.LocalRotation() + 90 * FixedDeltaTime());
    }
};

// Spawns an object in a physics tick when asked (as a contact handler might).
class Spawner : public Behaviour {
public:
    bool spawnNow = false;
    GameObject* spawned = nullptr;
    void PhysicsTick() override {
        if (!spawnNow) return;
        spawnNow = false;
        Template t{"Spark", [](GameObject&) {}};
        spawned = &Spawn(t, {40, 5, 0}, 30);
        // Moved again in the step it was made in: still nothing to come from.
        spawned->GetNode().SetPosition({41, 5, 0});
    }
};

struct Track {
    std::vector<float> drawn, logic;
};

// Shows `frames` displayed frames `dt` apart through a pacer and records the drawn and the
// simulated x after each.
Track RunAt(Host& host, Node& node, float dt, int frames) {
    Track t;
    FramePacer pacer;
    pacer.Owe(0);
    for (int i = 0; i < frames; ++i) {
        pacer.DisplayFrame(host, dt);
        t.drawn.push_back(node.DrawnPose().position.x);
        t.logic.push_back(node.Position().x);
    }
    return t;
}

struct RateCase {
    const char* name;
    float dt;
};

class DrawnPoseAtDisplayRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(DrawnPoseAtDisplayRate, AdvancesOnEveryFrameEvenlyAndAtMostOneStepBehind) {
    Host host;
    GameObject& o = host.Create("gun");
    auto& m = o.Add<Mover>();
    host.RunFrame(kStep);  // the first frame: created, first-frame call
    Track t = RunAt(host, o.GetNode(), GetParam().dt, 300);

    const float perStep = m.speed * kStep;
    float smallest = 1e9f, largest = 0;
    for (size_t i = 1; i < t.drawn.size(); ++i) {
        float d = t.drawn[i] - t.drawn[i - 1];
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
        // Behind the simulation, never ahead, and by at most one step.
        EXPECT_LE(t.drawn[i], t.logic[i] + 1e-4f) << "frame " << i;
        EXPECT_LE(t.logic[i] - t.drawn[i], perStep + 1e-4f) << "frame " << i;
    }
    EXPECT_GT(smallest, 0) << "the drawn node stood still on a frame";
    EXPECT_LE(largest, 2 * smallest) << "drawn steps of " << smallest << " and " << largest;
    // Evenly: each frame advances about what the display's frame time is worth.
    EXPECT_NEAR(smallest, m.speed * GetParam().dt, 0.15f * m.speed * GetParam().dt);
    EXPECT_NEAR(largest, m.speed * GetParam().dt, 0.15f * m.speed * GetParam().dt);
    // At the logic's own rate the picture is the newest logic frame, not the one before it.
    if (GetParam().dt == kStep) {
        EXPECT_EQ(t.drawn, t.logic);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DrawnPoseAtDisplayRate,
                         ::testing::Values(RateCase{"Hz144", 1.0f / 144},
                                           RateCase{"Hz90", 1.0f / 90},
                                           RateCase{"Hz120", 1.0f / 120}, RateCase{"Hz60", kStep}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnPose, WithoutASimulatedMoveItIsTheNodesOwnPose) {
    Host host;
    GameObject& parent = host.Create("parent");
    parent.GetNode().SetPosition({2, 1, 0});
    parent.GetNode().SetRotation(90);
    parent.GetNode().SetLocalScale({2, 2, 1});
    GameObject& child = host.Create("child", &parent.GetNode());
    child.GetNode().SetLocalPosition({1, 0, 3});
    host.RunFrame(kStep * 0.5f);
    Pose p = child.GetNode().DrawnPose();
    Vec3 want = child.GetNode().Position();
    EXPECT_NEAR(p.position.x, want.x, 1e-5f);
    EXPECT_NEAR(p.position.y, want.y, 1e-5f);
    EXPECT_NEAR(p.position.z, want.z, 1e-5f);
    EXPECT_FLOAT_EQ(p.rotation, child.GetNode().Rotation());
    EXPECT_FLOAT_EQ(p.scale.x, child.GetNode().LossyScale().x);
}

// Jumps to x = 500 in a frame tick when asked, and says so.
class Jumper : public Behaviour {
public:
    bool jump = false;
    void FrameTick() override {
        if (!std::exchange(jump, false)) return;
        GetNode().SetPosition({500, 0, 0});
        GetNode().Snap();
    }
};

TEST(DrawnPose, ATeleportIsDrawnAtOnceNotSmeared) {
    struct Case {
        const char* how;
        bool inAFrameTick;  // snapped by the game inside a logic frame, or set between frames
    };
    for (const Case c : {Case{"between frames", false}, Case{"snapped in a frame tick", true}}) {
        Host host;
        GameObject& o = host.Create("gun");
        o.Add<Mover>();
        auto& jumper = o.Add<Jumper>();
        host.RunFrame(kStep);
        RunAt(host, o.GetNode(), 1.0f / 144, 10);
        if (c.inAFrameTick) {
            jumper.jump = true;
            host.RunLogicFrame(kStep);
        } else {
            o.GetNode().SetPosition({500, 0, 0});
        }
        host.DrawFrame(0.3f);
        EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 500) << c.how;
        // The next frames move it on from there, and drawing follows from there.
        Track t = RunAt(host, o.GetNode(), 1.0f / 144, 10);
        for (float x : t.drawn) {
            EXPECT_GE(x, 500) << c.how;
            EXPECT_LT(x, 501) << c.how;
        }
    }
}

TEST(DrawnPose, TheParentsDrawnPoseCarriesItsChildren) {
    Host host;
    GameObject& rig = host.Create("rig");
    rig.Add<Mover>();
    GameObject& cam = host.Create("camera", &rig.GetNode());
    cam.GetNode().SetLocalPosition({0, 2, -10});
    host.RunFrame(kStep);
    host.RunLogicFrame(kStep);
    host.DrawFrame(0.5f);  // halfway through that frame
    Pose r = rig.GetNode().DrawnPose();
    Pose c = cam.GetNode().DrawnPose();
    Vec3 want = r.Apply({0, 2, -10});
    EXPECT_NEAR(c.position.x, want.x, 1e-5f);
    EXPECT_NEAR(c.position.y, want.y, 1e-5f);
    EXPECT_LT(r.position.x, rig.GetNode().Position().x) << "between the frames";
}

TEST(DrawnPose, SpawnedOrReparentedInAStepItIsDrawnWhereItIs) {
    Host host;
    GameObject& o = host.Create("spawner");
    auto& s = o.Add<Spawner>();
    host.RunFrame(kStep);
    s.spawnNow = true;
    host.RunLogicFrame(kStep);
    host.DrawFrame(0.5f);
    ASSERT_NE(s.spawned, nullptr);
    EXPECT_FLOAT_EQ(s.spawned->GetNode().DrawnPose().position.x, 41);
    EXPECT_FLOAT_EQ(s.spawned->GetNode().DrawnPose().rotation, 30);

    // Re-parented: local values in another frame, nothing to draw between.
    GameObject& mover = host.Create("mover");
    mover.Add<Mover>();
    host.RunFrame(kStep);
    host.RunLogicFrame(kStep);
    GameObject& anchor = host.Create("anchor");
    anchor.GetNode().SetPosition({-100, 0, 0});
    mover.GetNode().SetParent(&anchor.GetNode());
    host.DrawFrame(0.5f);
    Vec3 at = mover.GetNode().Position();
    EXPECT_NEAR(mover.GetNode().DrawnPose().position.x, at.x, 1e-4f);
}

TEST(DrawnPose, WhatAFrameTickMovesIsDrawnBetweenFramesAsWhatPhysicsMoves) {
    // The ghost, the intro's pan and the shake move in frame ticks and routines.
    struct Glider : Behaviour {
        void FrameTick() override {
            Vec3 p = GetNode().LocalPosition();
            GetNode().SetLocalPosition({p.x + 1, p.y, p.z});
        }
    };
    Host host;
    GameObject& o = host.Create("ghost");
    o.Add<Glider>();
    host.RunFrame(kStep);
    host.RunLogicFrame(kStep);
    host.DrawFrame(0.25f);
    EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 1.25f);
    EXPECT_FLOAT_EQ(o.GetNode().Position().x, 2);
    host.DrawFrame(1);
    EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 2);

    // With no pictures between frames (headless), nothing is noted: whatever fraction a picture
    // is given, it shows the newest frame, and it shows it again once they are back on.
    host.SetPicturesBetweenFrames(false);
    host.RunLogicFrame(kStep);
    host.DrawFrame(0.25f);
    EXPECT_FLOAT_EQ(host.DrawFraction(), 1);
    EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 3);
    host.SetPicturesBetweenFrames(true);
    host.DrawFrame(0.25f);
    EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 3);
    host.RunLogicFrame(kStep);
    host.DrawFrame(0.25f);
    EXPECT_FLOAT_EQ(o.GetNode().DrawnPose().position.x, 3.25f);
}

TEST(DrawnPose, TurnsTheShortWayRound) {
    Host host;
    GameObject& o = host.Create("wheel");
    struct Wrapper : Behaviour {
        void PhysicsTick() override {
            // Kept within (-180, 180]: 170 then -170 is a turn of +20, not -340.
            float r = GetNode().LocalRotation() + 20;
            GetNode().SetLocalRotation(r > 180 ? r - 360 : r);
        }
    };
    o.GetNode().SetLocalRotation(170);
    o.Add<Wrapper>();
    host.RunFrame(kStep * 0.5f);  // first frame, no step
    host.RunLogicFrame(kStep);    // one step: 170 -> -170
    host.DrawFrame(0.5f);
    float r = o.GetNode().DrawnPose().rotation;
    float wrapped = std::remainder(r - 180.0f, 360.0f);
    EXPECT_NEAR(wrapped, 0, 0.5f) << r;
}

}  // namespace
}  // namespace kb
