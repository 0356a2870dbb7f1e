// Rigid bodies: forces, the physics tick's place before the step, mass, degrees, lazy creation.
#include <cmath>

#include "physics_fixture.hpp"

namespace kb::test {
namespace {

class Pusher : public Behaviour {
public:
    Vec2 force;
    int ticks = 0;
    void PhysicsTick() override {
        // The counter goes up on every tick but the force is added on the first alone. The object
        // needs a Rigidbody, and force has to be set before that tick.
        if (ticks++ == 0) Object().Get<Rigidbody>()->AddForce(force);
    }
};

TEST_F(PhysicsTest, ForceChangesVelocityByForceTimesStepOverMassOnce) {
    world.SetGravity({0, 0});
    struct Case {
        const char* name;
        float mass;  // 0: from the shape (a 2 × 1 box of density 3 weighs 6)
        std::vector<Vec2> forces;
    };
    // With gravity off, the expected velocity is the summed force × kFrame / mass. The second case
    // sums to {36, 12}, giving {9, 3} × kFrame at mass 4; the third gives 60 / 6 = 10 × kFrame
    // upwards.
    const Case cases[] = {
        {"one force, explicit mass", 2.0f, {{30, 0}}},
        {"forces before one step add up", 4.0f, {{10, 5}, {20, -5}, {6, 12}}},
        {"mass from density", 0.0f, {{0, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = host.Create(c.name);
        auto& rb = o.Add<Rigidbody>();
        o.Add<BoxCollider>(Vec2{2, 1}).SetDensity(3);
        if (c.mass > 0) rb.SetMass(c.mass);
        float mass = c.mass > 0 ? c.mass : 6.0f;
        EXPECT_NEAR(rb.Mass(), mass, 1e-4f);
        Vec2 sum;
        for (Vec2 f : c.forces) {
            rb.AddForce(f);
            sum = sum + f;
        }
        Run(1);
        Vec2 expected = sum * (kFrame / mass);
        EXPECT_NEAR(rb.Velocity().x, expected.x, 1e-4f);
        EXPECT_NEAR(rb.Velocity().y, expected.y, 1e-4f);
        // The force lasted one step only.
        Run(3);
        EXPECT_NEAR(rb.Velocity().x, expected.x, 1e-4f);
        EXPECT_NEAR(rb.Velocity().y, expected.y, 1e-4f);
        // The cases share one world, so the object is destroyed and a frame is run before the next
        // case, keeping the old body from touching the new one.
        host.Destroy(o);
        Run(1);
    }
}

TEST_F(PhysicsTest, ForceAddedInPhysicsTickActsInThatVeryStep) {
    world.SetGravity({0, 0});
    GameObject& o = host.Create("gun");
    auto& rb = o.Add<Rigidbody>();
    rb.SetMass(1);
    o.Add<CircleCollider>(0.5f);
    auto& p = o.Add<Pusher>();
    p.force = {600, 0};
    Run(1);  // first frame, one physics tick, one step
    ASSERT_EQ(p.ticks, 1);
    // At mass 1 the velocity becomes 600 × kFrame. The step then moves the body by this new
    // velocity, so the distance below is the full velocity × kFrame and not half of it.
    EXPECT_NEAR(rb.Velocity().x, 600 * kFrame, 1e-3f);
    // The step moved the body, and the node was told.
    EXPECT_NEAR(o.GetNode().Position().x, 600 * kFrame * kFrame, 1e-4f);
}

TEST_F(PhysicsTest, SetMassKeepsShapeCentreAndScalesInertia) {
    GameObject& o = host.Create("offset box");
    o.GetNode().SetPosition({3, 0, 0});
    auto& rb = o.Add<Rigidbody>();
    // Mass set before the shape exists: it must hold once the shape arrives.
    rb.SetMass(8);
    o.Add<BoxCollider>(Vec2{2, 2}, Vec2{1, 0});  // area 4, density 1: shape mass 4
    // A box's inertia about its centre is m(w² + h²) / 12, here 4 × 8 / 12, about 2.67. Raising
    // the mass from 4 to 8 must double it to about 5.33, while the centre stays at node x 3 plus
    // offset 1.
    const float shapeInertia = 4 * (4 + 4) / 12.0f;
    EXPECT_NEAR(rb.Mass(), 8, 1e-4f);
    EXPECT_NEAR(rb.CenterOfMass().x, 4, 1e-4f);
    EXPECT_NEAR(rb.CenterOfMass().y, 0, 1e-4f);
    EXPECT_NEAR(rb.Inertia(), shapeInertia * 2, 1e-3f);
    Run(1);
    EXPECT_NEAR(rb.Mass(), 8, 1e-4f);
    rb.SetMass(-1);  // ignored
    // NaN compares false with any number, so a plain test for negative values would let it
    // through.
    rb.SetMass(std::nanf(""));
    EXPECT_NEAR(rb.Mass(), 8, 1e-4f);
}

TEST_F(PhysicsTest, AngularVelocityIsDegreesPerSecondBothWays) {
    world.SetGravity({0, 0});
    GameObject& o = host.Create("spinner");
    auto& rb = o.Add<Rigidbody>();
    o.Add<BoxCollider>(Vec2{1, 1});
    // Box2D works in radians, so the setter and the getter both convert. A negative fraction shows
    // that the sign and precision survive the round trip.
    rb.SetAngularVelocity(-331.25f);
    EXPECT_NEAR(rb.AngularVelocity(), -331.25f, 1e-3f);
    rb.SetAngularVelocity(90);
    EXPECT_NEAR(rb.AngularVelocity(), 90, 1e-3f);
    Run(60);  // one second
    EXPECT_NEAR(o.GetNode().Rotation(), 90, 0.01f);
    EXPECT_NEAR(rb.Rotation(), 90, 0.01f);
    EXPECT_NEAR(rb.AngularVelocity(), 90, 1e-3f);
}

// Templates add their components before Spawn places the root; the body must start where the
// object was spawned, whether or not the template already touched it.
TEST_F(PhysicsTest, BodyStartsAtSpawnPoseEvenIfTheTemplateUsedIt) {
    world.SetGravity({0, 0});
    for (bool touchedInTemplate : {false, true}) {
        SCOPED_TRACE(touchedInTemplate ? "realised in the template" : "lazy");
        Template t{"box", [&](GameObject& root) {
                       auto& rb = root.Add<Rigidbody>();
                       root.Add<BoxCollider>(Vec2{1, 1});
                       rb.SetGravityScale(0);
                       if (touchedInTemplate) {
                           // Setting a velocity creates the body while the root is still unplaced,
                           // whereas the gravity scale above does not. Spawn's pose must then
                           // reach a body that already exists.
                           rb.SetVelocity({6, 0});
                           EXPECT_TRUE(rb.Realised());
                       } else {
                           EXPECT_FALSE(rb.Realised());
                       }
                   }};
        GameObject& o = host.Spawn(t, {7, 3, 0}, 30);
        auto& rb = *o.Get<Rigidbody>();
        // The pose is read before any frame has run, so it must be right as soon as Spawn returns.
        EXPECT_NEAR(rb.Position().x, 7, 1e-5f);
        EXPECT_NEAR(rb.Position().y, 3, 1e-5f);
        EXPECT_NEAR(rb.Rotation(), 30, 1e-4f);
        Run(1);
        // The velocity given in the template has to survive the placement: one step takes x from 7
        // to 7 + 6 / 60 = 7.1.
        float vx = touchedInTemplate ? 6.0f : 0.0f;
        EXPECT_NEAR(o.GetNode().Position().x, 7 + vx * kFrame, 1e-4f);
        EXPECT_NEAR(o.GetNode().Position().y, 3, 1e-4f);
        EXPECT_NEAR(o.GetNode().Rotation(), 30, 1e-3f);
        host.Destroy(o);
        Run(1);
    }
}

// Reading a body's motion only looks: it realises none of the world's pending shapes and bodies
// and pushes no node's pose, so that whoever reads a run as it flies (the bot does, a replay
// does not) leaves the order Box2D is given its work in, and so every step after, as it was.
// Before its body exists a body reads as it will start.
TEST_F(PhysicsTest, ReadingABodysMotionChangesNothingInTheWorld) {
    world.SetGravity({0, 0});
    GameObject& ball = Ball("ball", {0, 5});
    auto& rb = *ball.Get<Rigidbody>();
    rb.SetVelocity({3, 0});
    rb.SetAngularVelocity(90);
    Run(1);
    // The frame's work, left for its step: a shape of its own, a body with a shape, a node moved.
    GameObject& ground = Ground("ground", {0, -5}, {10, 1});
    GameObject& box = host.Create("box");
    auto& late = box.Add<Rigidbody>();
    box.Add<BoxCollider>(Vec2{1, 1});
    late.SetGravityScale(0);
    ball.GetNode().SetPosition({1, 5, 0});
    const int bodies = world.BodyCount();
    EXPECT_NEAR(rb.Velocity().x, 3, 1e-5f);
    EXPECT_NEAR(rb.AngularVelocity(), 90, 1e-3f);
    EXPECT_EQ(late.Velocity(), (Vec2{0, 0}));
    EXPECT_EQ(late.AngularVelocity(), 0);
    EXPECT_EQ(world.BodyCount(), bodies);
    EXPECT_FALSE(ground.Get<BoxCollider>()->Realised());
    EXPECT_FALSE(late.Realised());
    EXPECT_NEAR(rb.AsStepped()->centreOfMass.x, 3 * kFrame, 1e-5f) << "the move waits too";
    Run(1);
    EXPECT_EQ(world.BodyCount(), bodies + 2);
    EXPECT_NEAR(ball.GetNode().Position().x, 1 + 3 * kFrame, 1e-4f);
}

TEST_F(PhysicsTest, GameMovingANodeMovesItsBody) {
    GameObject& ball = Ball("ball", {0, 5});
    auto& rb = *ball.Get<Rigidbody>();
    Run(10);
    EXPECT_LT(ball.GetNode().Position().y, 5);
    ball.GetNode().SetPosition({20, 40, 0});
    ball.GetNode().SetRotation(45);
    Run(1);
    EXPECT_NEAR(rb.Position().x, 20, 1e-3f);
    // Even if the speed from the first ten frames is kept, this step falls about 11 × 9.81 / 3600
    // = 0.03, well within the tolerance.
    EXPECT_NEAR(rb.Position().y, 40, 0.1f);  // one step of falling
    EXPECT_LT(rb.Position().y, 40);
    EXPECT_NEAR(rb.Rotation(), 45, 1e-3f);
}

TEST_F(PhysicsTest, WeightlessBodyFallsOnceGravityIsSwitchedOn) {
    GameObject& gun = Ball("gun", {0, 5});
    auto& rb = *gun.Get<Rigidbody>();
    rb.SetGravityScale(0);
    Run(120);  // long enough for Box2D to put a still body to sleep
    EXPECT_FLOAT_EQ(gun.GetNode().Position().y, 5);
    // The change has to wake the body as well, since Box2D does not move a sleeping one. The
    // velocity after one step is then -9.81 × 2.5 / 60, about -0.41.
    rb.SetGravityScale(2.5f);
    Run(1);
    EXPECT_NEAR(rb.Velocity().y, -9.81f * 2.5f * kFrame, 1e-4f);
    EXPECT_LT(gun.GetNode().Position().y, 5);
}

TEST_F(PhysicsTest, DestroyingAnObjectRemovesItsBodies) {
    GameObject& ball = Ball("ball", {0, 5});
    GameObject& ground = Ground("ground", {0, 0}, {10, 1});
    Run(1);
    // The ground counts as a body too, so destroying both objects has to bring the count down to
    // zero.
    EXPECT_EQ(world.BodyCount(), 2);
    host.Destroy(ball);
    host.Destroy(ground);
    Run(1);
    EXPECT_EQ(world.BodyCount(), 0);
}

TEST_F(PhysicsTest, WithoutAWorldSettingsAreKeptAndNothingBreaks) {
    // This host has no PhysicsWorld service, so there is nothing to create a body in. The getters
    // answer from the stored settings, and the frame at the end just has to complete.
    Host bare;
    GameObject& o = bare.Create("lonely");
    auto& rb = o.Add<Rigidbody>();
    auto& box = o.Add<BoxCollider>(Vec2{1, 1});
    rb.SetVelocity({1, 2});
    rb.SetAngularVelocity(45);
    rb.AddForce({100, 0});
    EXPECT_EQ(rb.Velocity(), (Vec2{1, 2}));
    EXPECT_FLOAT_EQ(rb.AngularVelocity(), 45);
    EXPECT_FALSE(rb.Realised());
    EXPECT_FALSE(box.Realised());
    bare.RunFrame(kFrame);
}

}  // namespace
}  // namespace kb::test
