/*
 * Converts points between world, viewport and screen space and compares them with values worked
 * out by hand, then checks which camera counts as the main one. The pixel size given to
 * HeadlessScene sets the aspect, and with the orthographic size that fixes how much world is
 * visible. Tests that need no window create their cameras straight on a kb::Host. No frame is run:
 * each query answers from the node's current pose.
 */
#include <gtest/gtest.h>

#include "tests/render/headless_scene.hpp"

namespace {

using kbtest::HeadlessScene;

struct ViewportCase {
    const char* what;
    kb::Vec3 world;
    kb::Vec3 viewport;
};

// Camera at (10, 2, -10), size 5 in a 16:9 window: the view spans x 10 ± 8.889, y 2 ± 5.
TEST(Camera, WorldToViewportAndBack) {
    HeadlessScene s(320, 180);
    kb::Camera& cam = s.AddCamera(5, {10, 2, -10});
    const float halfW = 5 * 16.0f / 9.0f;
    // Points outside the view are not clamped: two half widths right of the centre give 0.5 + 2 ×
    // 0.5 = 1.5. The viewport z is the distance from the camera, 5 - (-10) = 15.
    const ViewportCase cases[] = {
        {"centre", {10, 2, 0}, {0.5f, 0.5f, 10}},
        {"left edge", {10 - halfW, 2, 0}, {0, 0.5f, 10}},
        {"right top corner", {10 + halfW, 7, 0}, {1, 1, 10}},
        {"bottom edge", {10, -3, 0}, {0.5f, 0, 10}},
        {"beyond the right edge", {10 + 2 * halfW, 2, 5}, {1.5f, 0.5f, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kb::Vec3 vp = cam.WorldToViewportPoint(c.world);
        EXPECT_NEAR(vp.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(vp.y, c.viewport.y, 1e-4f);
        EXPECT_NEAR(vp.z, c.viewport.z, 1e-4f);
        kb::Vec3 back = cam.ViewportToWorld(vp);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    }
}

TEST(Camera, AspectFollowsTheWindowSoWiderWindowsSeeMore) {
    HeadlessScene wide(400, 100);
    kb::Camera& cam = wide.AddCamera(2);
    EXPECT_FLOAT_EQ(cam.Aspect(), 4.0f);
    // Half the width is size × aspect = 8 units.
    EXPECT_NEAR(cam.WorldToViewportPoint({8, 0, 0}).x, 1.0f, 1e-5f);

    kb::Host bare;  // no renderer: the reference 16:9
    auto& c2 = bare.Create("cam").Add<kb::Camera>();
    EXPECT_NEAR(c2.Aspect(), 16.0f / 9.0f, 1e-5f);
}

TEST(Camera, ScreenPixelsAreYDownFromTheTopLeft) {
    HeadlessScene s(200, 100);
    kb::Camera& cam = s.AddCamera(5, {0, 0, -10});  // x spans ±10, y ±5
    kb::Vec3 topLeft = cam.ScreenToWorld({0, 0});
    EXPECT_NEAR(topLeft.x, -10, 1e-4f);
    EXPECT_NEAR(topLeft.y, 5, 1e-4f);
    EXPECT_EQ(topLeft.z, 0);
    // At 10 pixels per unit, x is (5 + 10) × 10 = 150 and y is (5 + 2.5) × 10 = 75.
    kb::Vec2 px = cam.WorldToScreen({5, -2.5f, 0});
    EXPECT_NEAR(px.x, 150, 1e-3f);
    EXPECT_NEAR(px.y, 75, 1e-3f);
}

TEST(Camera, FollowsItsParentAndItsRotation) {
    HeadlessScene s(180, 180);
    kb::GameObject& rig = s.Host().Create("rig");
    rig.GetNode().SetPosition({100, 0, 0});
    kb::Camera& cam = s.AddCamera(1);
    cam.GetNode().SetParent(&rig.GetNode(), false);
    // Set after parenting, so this offset puts the camera at world (100, 0, -10).
    cam.GetNode().SetLocalPosition({0, 0, -10});
    EXPECT_NEAR(cam.WorldToViewportPoint({100, 0, 0}).x, 0.5f, 1e-5f);
    // Turned a quarter counter-clockwise, the world's +y points to the view's left.
    rig.GetNode().SetRotation(90);
    kb::Vec3 vp = cam.WorldToViewportPoint({100, 1, 0});
    EXPECT_NEAR(vp.x, 1.0f, 1e-4f);
    EXPECT_NEAR(vp.y, 0.5f, 1e-4f);
}

TEST(Camera, MainIsTheFirstActiveMainCamera) {
    kb::Host host;
    EXPECT_EQ(kb::Camera::Main(host), nullptr);
    auto& side = host.Create("side").Add<kb::Camera>();
    EXPECT_EQ(kb::Camera::Main(host), nullptr) << "a camera not marked main is never the main one";
    kb::GameObject& a = host.Create("a");
    auto& first = a.Add<kb::Camera>();
    first.main = true;
    auto& second = host.Create("b").Add<kb::Camera>();
    second.main = true;
    EXPECT_EQ(kb::Camera::Main(host), &first);
    // The first camera keeps its main mark; switching off its object is enough to pass the role
    // on.
    a.SetActive(false);
    EXPECT_EQ(kb::Camera::Main(host), &second);
    (void)side;
}

}  // namespace
