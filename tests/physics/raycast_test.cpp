// Ray casts: the nearest hit on the mask's layers, triggers only when asked.
#include <cmath>

#include "physics_fixture.hpp"

namespace kb::test {
namespace {

// Lines up five boxes of side 1 along the x axis and casts rays at them, so an expected distance
// is the gap to the facing side: the box centred at 5 is hit at 4.5 from the origin. SetUp builds
// the row afresh for each test, so a test may move or disable boxes without touching the next. No
// frame is run here, so a cast has to take the objects as they stand when it is called. One test
// walks a table of rays, the other changes the scene between casts.
class RaycastTest : public PhysicsTest {
protected:
    // The trigger stands in front of the solid boxes, so a cast that wrongly counted triggers
    // would report it instead of "near". Layer 1 holds boxes at both ends of the solid row, which
    // lets one mask give different answers from either side.
    void SetUp() override {
        Ground("trigger", {2, 0}, {1, 1}, 1, /*trigger=*/true);
        Ground("near", {5, 0}, {1, 1}, 1);
        Ground("middle", {10, 0}, {1, 1}, 2);
        Ground("far", {15, 0}, {1, 1}, 1);
        Ground("very far", {9000, 0}, {1, 1}, 3);
    }
};

TEST_F(RaycastTest, ReportsTheNearestHitOnTheMasksLayers) {
    struct Case {
        const char* name;
        Vec2 origin, direction;
        uint32_t mask;
        float maxDistance;
        bool triggers;
        const char* expected;  // nullptr: no hit
        float distance;
        Vec2 normal;
    };
    // Distances run to the side that faces the ray. From x = 20 going left, the box at 15 is met
    // at 15.5, so the distance is 4.5 and the normal points right, back at the origin of the ray.
    // The length of 4 in "too short" ends half a unit before "near" begins.
    const Case cases[] = {
        {"everything",
         {0, 0},
         {1, 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         false,
         "near",
         4.5f,
         {-1, 0}},
        {"direction need not be unit",
         {0, 0},
         {7, 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         false,
         "near",
         4.5f,
         {-1, 0}},
        {"layer 2 only",
         {0, 0},
         {1, 0},
         LayerMask::Of(2),
         kUnlimitedRay,
         false,
         "middle",
         9.5f,
         {-1, 0}},
        {"from the far side",
         {20, 0},
         {-1, 0},
         LayerMask::Of(1),
         kUnlimitedRay,
         false,
         "far",
         4.5f,
         {1, 0}},
        {"triggers when asked",
         {0, 0},
         {1, 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         true,
         "trigger",
         1.5f,
         {-1, 0}},
        {"unlimited reaches far",
         {20, 0},
         {1, 0},
         LayerMask::Of(3),
         kUnlimitedRay,
         false,
         "very far",
         8979.5f,
         {-1, 0}},
        {"too short", {0, 0}, {1, 0}, LayerMask::kEverything, 4.0f, false, nullptr, 0, {}},
        {"empty mask", {0, 0}, {1, 0}, LayerMask::kNothing, kUnlimitedRay, false, nullptr, 0, {}},
        {"pointing away",
         {0, 0},
         {-1, 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         false,
         nullptr,
         0,
         {}},
        {"zero direction",
         {0, 0},
         {0, 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         false,
         nullptr,
         0,
         {}},
        {"NaN direction",
         {0, 0},
         {std::nanf(""), 0},
         LayerMask::kEverything,
         kUnlimitedRay,
         false,
         nullptr,
         0,
         {}},
        {"negative length", {0, 0}, {1, 0}, LayerMask::kEverything, -5.0f, false, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.Raycast(c.origin, c.direction, c.mask, c.maxDistance, c.triggers);
        // Misses leave the loop body here, which also keeps the zero and NaN directions away from
        // the division by the length below.
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // The lines below read through the optional, so a missing hit must end the test rather
        // than just be noted.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->Object().Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 0.02f);
        // The distance is in world units, not in multiples of the direction given: {7, 0} becomes
        // {1, 0}, and the point is expected at 4.5 rather than 31.5.
        Vec2 dir = c.direction * (1.0f / c.direction.Length());
        EXPECT_NEAR(hit->point.x, c.origin.x + dir.x * c.distance, 0.02f);
        EXPECT_NEAR(hit->point.y, 0, 1e-4f);
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4f);
    }
}

TEST_F(RaycastTest, SkipsInactiveObjectsAndSeesMovedOnes) {
    host.Find("near")->SetActive(false);
    auto hit = world.Raycast({0, 0}, {1, 0}, LayerMask::kEverything);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), "middle");
    // A collider without a body follows its node, also between steps.
    host.Find("middle")->GetNode().SetPosition({3, 0, 0});
    // The left side of the moved box is at 3 - 0.5 = 2.5. "near" is still inactive and the
    // trigger, which spans 1.5 to 2.5, is passed over by default.
    hit = world.Raycast({0, 0}, {1, 0}, LayerMask::kEverything);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), "middle");
    EXPECT_NEAR(hit->distance, 2.5f, 0.02f);
}

}  // namespace
}  // namespace kb::test
