// Contacts: queued during the step, delivered after it to both sides; triggers; the layer
// matrix; deactivation.
#include "physics_fixture.hpp"

namespace kb::test {
namespace {

TEST_F(PhysicsTest, CollisionReachesBothSidesAfterTheStepWithWorldPoints) {
    GameObject& ground = Ground("ground", {0, 0}, {20, 1});  // top at y = 0.5
    GameObject& box = host.Create("box");
    box.GetNode().SetPosition({2, 1.5f, 0});
    auto& rb = box.Add<Rigidbody>();
    box.Add<BoxCollider>(Vec2{1, 1});
    box.Add<ContactLog>();
    // A disabled behaviour stops ticking but still hears contacts.
    Log(ground).SetEnabled(false);

    bool bodyUsableInCallback = false;
    Vec2 nodeAtContact, bodyAtContact;
    Log(box).onContact = [&] {
        // After the step: the node already shows the step's pose, and the world is not locked
        // (a body can be created from here).
        nodeAtContact = box.GetNode().Position().xy();
        bodyAtContact = rb.Position();
        GameObject& spawned = host.Create("debris");
        auto& debris = spawned.Add<Rigidbody>();
        debris.SetVelocity({1, 0});
        bodyUsableInCallback = debris.Realised();
    };
    for (int i = 0; i < 120 && Log(box).entries.empty(); ++i)
        Run(1);

    ASSERT_EQ(Log(box).Collisions(), 1);
    ASSERT_EQ(Log(ground).Collisions(), 1);
    const auto& mine = Log(box).entries[0];
    const auto& theirs = Log(ground).entries[0];
    EXPECT_EQ(mine.other, "ground");
    EXPECT_EQ(theirs.other, "box");
    EXPECT_TRUE(bodyUsableInCallback);
    EXPECT_NEAR(nodeAtContact.y, bodyAtContact.y, 1e-6f);
    // A box lying flat touches at two points on the ground's top, under the box.
    ASSERT_EQ(mine.points.size(), 2u);
    for (Vec2 p : mine.points) {
        EXPECT_NEAR(p.y, 0.5f, 0.02f);
        EXPECT_GT(p.x, 1.4f);
        EXPECT_LT(p.x, 2.6f);
    }
    EXPECT_EQ(theirs.points, mine.points);
    // Falling: we move down relative to the ground; the ground sees us come at it.
    EXPECT_LT(mine.relativeVelocity.y, 0);
    EXPECT_EQ(theirs.relativeVelocity, -mine.relativeVelocity);

    // Begin events only: resting on the ground reports nothing more.
    Run(30);
    EXPECT_EQ(Log(box).Collisions(), 1);
    EXPECT_NEAR(box.GetNode().Position().y, 1.0f, 0.02f);
}

TEST_F(PhysicsTest, TriggerIsReportedToBothSidesAndStopsNothing) {
    GameObject& zone = Ground("zone", {0, 0}, {4, 1}, 0, /*trigger=*/true);
    GameObject& ball = Ball("ball", {0, 2});
    Run(90);
    EXPECT_EQ(Log(zone).Triggers(), 1);
    EXPECT_EQ(Log(ball).Triggers(), 1);
    EXPECT_EQ(Log(zone).entries[0].other, "ball");
    EXPECT_EQ(Log(ball).entries[0].other, "zone");
    EXPECT_EQ(Log(ball).Collisions() + Log(zone).Collisions(), 0);
    EXPECT_LT(ball.GetNode().Position().y, -2);  // fell through
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhoTouches) {
    struct Case {
        const char* name;
        int ballLayer, groundLayer;
        bool groundIsTrigger;
        bool separate;  // SetLayersCollide(ball, ground, false)
        bool expectContact;
    };
    const Case cases[] = {
        {"default: all collide", 3, 5, false, false, true},
        {"separated pair", 3, 5, false, true, false},
        {"separated pair, reversed call order is the same", 5, 3, false, true, false},
        {"same layer separated from itself", 4, 4, false, true, false},
        {"trigger on a separated pair", 3, 5, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        auto& w = h.AddService<PhysicsWorld>();
        if (c.separate) w.SetLayersCollide(c.groundLayer, c.ballLayer, false);
        EXPECT_EQ(w.LayersCollide(c.ballLayer, c.groundLayer), !c.separate);
        EXPECT_EQ(w.LayersCollide(c.groundLayer, c.ballLayer), !c.separate);
        GameObject& g = h.Create("ground");
        g.SetLayer(c.groundLayer);
        g.Add<BoxCollider>(Vec2{10, 1}).SetTrigger(c.groundIsTrigger);
        auto& glog = g.Add<ContactLog>();
        GameObject& b = h.Create("ball");
        b.SetLayer(c.ballLayer);
        b.GetNode().SetPosition({0, 2, 0});
        b.Add<Rigidbody>();
        b.Add<CircleCollider>(0.5f);
        for (int i = 0; i < 90; ++i)
            h.RunFrame(kFrame);
        EXPECT_EQ(!glog.entries.empty(), c.expectContact);
        bool heldUp = b.GetNode().Position().y > 0;
        EXPECT_EQ(heldUp, c.expectContact && !c.groundIsTrigger);
    }
    // Out-of-range layers are refused, not wrapped onto real ones.
    world.SetLayersCollide(40, 0, false);
    world.SetLayersCollide(-1, 0, false);
    EXPECT_TRUE(world.LayersCollide(0, 8));
    EXPECT_FALSE(world.LayersCollide(32, 0));
}

TEST_F(PhysicsTest, SeparatingLayersAfterContactLetsTheBodyDrop) {
    GameObject& ground = Ground("ground", {0, 0}, {10, 1}, 1);
    GameObject& ball = Ball("ball", {0, 2}, 0.5f, 2);
    Run(60);
    EXPECT_NEAR(ball.GetNode().Position().y, 1.0f, 0.05f);
    world.SetLayersCollide(1, 2, false);
    Run(60);
    EXPECT_LT(ball.GetNode().Position().y, -1);
    EXPECT_EQ(Log(ground).Collisions(), 1);
}

TEST_F(PhysicsTest, DeactivatedBodyNeitherMovesNorCollides) {
    GameObject& ground = Ground("ground", {0, 0}, {10, 1});
    GameObject& ball = Ball("ball", {0, 1.5f});
    ball.SetActive(false);
    Run(60);
    EXPECT_FLOAT_EQ(ball.GetNode().Position().y, 1.5f);
    EXPECT_TRUE(Log(ground).entries.empty());
    // Deactivating the ground too, then waking the ball: it falls through where the ground was.
    ground.SetActive(false);
    ball.SetActive(true);
    Run(60);
    EXPECT_LT(ball.GetNode().Position().y, -1);
    EXPECT_TRUE(Log(ground).entries.empty());
    EXPECT_TRUE(Log(ball).entries.empty());
}

TEST_F(PhysicsTest, PairSkippedWhenAnEarlierEventSwitchedItsObjectOff) {
    GameObject& ground = Ground("ground", {0, 0}, {20, 1});
    GameObject& left = Ball("left", {-3, 1.5f});
    GameObject& right = Ball("right", {3, 1.5f});
    // Both balls land in the same step; the first event the ground hears switches it off.
    Log(ground).onContact = [&] { ground.SetActive(false); };
    Run(60);
    EXPECT_EQ(Log(ground).entries.size(), 1u);
    EXPECT_LE(Log(left).entries.size() + Log(right).entries.size(), 1u);
}

TEST_F(PhysicsTest, DestroyedObjectHearsNothingMore) {
    GameObject& ground = Ground("ground", {0, 0}, {20, 1});
    GameObject& left = Ball("left", {-3, 1.5f});
    GameObject& right = Ball("right", {3, 1.5f});
    int heard = 0;
    Log(ground).onContact = [&] {
        ++heard;
        host.Destroy(ground);
    };
    Run(60);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(host.Find("ground"), nullptr);
    EXPECT_LE(Log(left).entries.size() + Log(right).entries.size(), 1u);
}

TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndToTheBodyOwner) {
    Ground("ground", {0, 0}, {20, 1});
    GameObject& gun = host.Create("gun");
    gun.GetNode().SetPosition({0, 3, 0});
    gun.Add<Rigidbody>().SetFixedRotation(true);
    auto& gunLog = gun.Add<ContactLog>();
    GameObject& barrel = host.Create("barrel", &gun.GetNode());
    barrel.GetNode().SetLocalPosition({0, -1, 0});
    barrel.Add<CircleCollider>(0.5f);
    auto& barrelLog = barrel.Add<ContactLog>();
    Run(90);
    EXPECT_EQ(barrelLog.Collisions(), 1);
    EXPECT_EQ(gunLog.Collisions(), 1);
    EXPECT_EQ(barrel.Get<Collider>()->AttachedRigidbody(), gun.Get<Rigidbody>());
    // The barrel hangs one unit below the gun and rests on the ground's top (0.5).
    EXPECT_NEAR(gun.GetNode().Position().y, 2.0f, 0.05f);
}

}  // namespace
}  // namespace kb::test
