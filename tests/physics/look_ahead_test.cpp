// Looking ahead: where a body would be after some steps, with the shapes it meets, found in a copy
// while the world itself stays as it was.
#include <cmath>
#include <memory>

#include "physics_fixture.hpp"

namespace kb::test {
namespace {

// The rule a behaviour would keep on the body before every step: never slower than 200 degrees a
// second, either way.
void KeepTurning(float& w) {
    if (std::abs(w) < 200) w = w < 0 ? -200.0f : 200.0f;
}

class Turner : public Behaviour {
public:
    void PhysicsTick() override {
        auto& rb = *Object().Get<Rigidbody>();
        float w = rb.AngularVelocity();
        KeepTurning(w);
        if (w != rb.AngularVelocity()) rb.SetAngularVelocity(w);
    }
};

// A tumbling box thrown down at a slope, past a trigger and a shape on a layer it does not meet.
struct Scene {
    Host host;
    PhysicsWorld& world = host.AddService<PhysicsWorld>();
    Rigidbody* body = nullptr;
    explicit Scene(bool turner) {
        world.SetLayersCollide(0, 3, false);
        auto ground = [&](const char* name, Vec2 at, Vec2 size, float turn, int layer,
                          bool trigger) {
            GameObject& g = host.Create(name);
            g.SetLayer(layer);
            g.GetNode().SetPosition({at.x, at.y, 0});
            g.GetNode().SetRotation(turn);
            g.Add<BoxCollider>(size).SetTrigger(trigger);
        };
        ground("slope", {4, -1}, {20, 1}, 12, 0, false);
        ground("trigger", {2, 1}, {2, 2}, 0, 0, true);
        ground("other layer", {1, 2}, {1.5f, 0.3f}, 0, 3, false);
        GameObject& b = host.Create("box");
        b.GetNode().SetPosition({0, 3, 0});
        b.GetNode().SetRotation(30);
        body = &b.Add<Rigidbody>();
        b.Add<BoxCollider>(Vec2{1.2f, 0.4f}).SetFriction(0.6f);
        body->SetGravityScale(2.5f);
        body->SetAngularDrag(0.4f);
        body->SetVelocity({6, -8});
        body->SetAngularVelocity(-450);
        if (turner) b.Add<Turner>();
        host.RunFrame(kFrame);
    }
    PhysicsWorld::Motion Now() const {
        return {body->Position(), body->Rotation(), body->Velocity(), body->AngularVelocity()};
    }
};

TEST(LookAhead, FindsWhatTheStepsWillDoWithTheShapesOnTheWayAndChangesNothing) {
    constexpr int kSteps = 40;  // long enough to land, tumble and bounce
    Scene looked(true), left(true);
    const auto ahead = looked.world.LookAhead(*looked.body, kSteps, kFrame,
                                              [](auto& m) { KeepTurning(m.angularVelocity); });
    ASSERT_TRUE(ahead.has_value());
    EXPECT_EQ(looked.world.BodyCount(), left.world.BodyCount());
    for (int i = 0; i < kSteps; ++i) {
        looked.host.RunFrame(kFrame);
        left.host.RunFrame(kFrame);
    }
    const PhysicsWorld::Motion now = looked.Now();
    // The world looked into steps exactly as one never looked into.
    const PhysicsWorld::Motion unlooked = left.Now();
    EXPECT_EQ(now.position, unlooked.position);
    EXPECT_EQ(now.rotation, unlooked.rotation);
    EXPECT_EQ(now.velocity, unlooked.velocity);
    EXPECT_EQ(now.angularVelocity, unlooked.angularVelocity);
    // What it found is where the box went: it met the slope (it is turned well away from its own
    // free spin), and neither the trigger nor the other layer's shape.
    EXPECT_NEAR(ahead->position.x, now.position.x, 1e-3f);
    EXPECT_NEAR(ahead->position.y, now.position.y, 1e-3f);
    EXPECT_NEAR(std::remainder(ahead->rotation - now.rotation, 360.0f), 0, 0.05f);
    EXPECT_NEAR(ahead->velocity.x, now.velocity.x, 1e-2f);
    EXPECT_NEAR(ahead->velocity.y, now.velocity.y, 1e-2f);
    EXPECT_NEAR(ahead->angularVelocity, now.angularVelocity, 0.5f);
    EXPECT_GT(now.position.y, -20.0f) << "the slope held it";

    // Without its rule the look-ahead lets the spin die away as the world would.
    Scene free(false);
    const auto loose = free.world.LookAhead(*free.body, 1, kFrame);
    ASSERT_TRUE(loose.has_value());
    free.host.RunFrame(kFrame);
    EXPECT_NEAR(loose->angularVelocity, free.body->AngularVelocity(), 1e-3f);
}

TEST(LookAhead, NothingBeforeTheBodyExistsOrForANonsenseStep) {
    Host host;
    auto& world = host.AddService<PhysicsWorld>();
    GameObject& b = host.Create("box");
    auto& rb = b.Add<Rigidbody>();
    b.Add<BoxCollider>(Vec2{1, 1});
    EXPECT_FALSE(world.LookAhead(rb, 5, kFrame).has_value()) << "not yet realised";
    EXPECT_FALSE(rb.Realised()) << "and looking did not realise it";
    host.RunFrame(kFrame);
    for (float step : {0.0f, -kFrame, NAN})
        EXPECT_FALSE(world.LookAhead(rb, 5, step).has_value()) << step;
    const auto none = world.LookAhead(rb, 0, kFrame);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->position, rb.Position());
}

}  // namespace
}  // namespace kb::test
