// The terrain markers travel with the camera and must enter the terrain pieces' static triggers.
// Box2D makes no contact between two non-dynamic bodies, so the marker is a body driven by its
// node.
#include "physics_fixture.hpp"

namespace kb::test {
namespace {

TEST_F(PhysicsTest, MarkerMovedByItsNodeEntersStaticTrigger) {
    GameObject& piece = Ground("piece", {30, 0}, {10, 10}, 0, /*trigger=*/true);
    GameObject& marker = host.Create("marker");
    marker.SetTag("CrearSuelo");
    marker.GetNode().SetPosition({0, 0, 0});
    marker.Add<Rigidbody>().SetDrivenByTransform(true);
    marker.Add<BoxCollider>(Vec2{1, 20}).SetTrigger(true);
    auto& markerLog = marker.Add<ContactLog>();
    Run(5);
    EXPECT_TRUE(Log(piece).entries.empty());

    // The camera moves the marker one step at a time, as the view scrolls right.
    for (int i = 0; i < 60; ++i) {
        marker.GetNode().SetPosition({i * 0.5f, 0, 0});
        Run(1);
    }
    ASSERT_EQ(Log(piece).Triggers(), 1);
    ASSERT_EQ(markerLog.Triggers(), 1);
    EXPECT_EQ(Log(piece).entries[0].other, "marker");
    EXPECT_EQ(markerLog.entries[0].other, "piece");
    // Only the node moves it: no gravity, no drift written back.
    EXPECT_FLOAT_EQ(marker.GetNode().Position().x, 29.5f);
    EXPECT_FLOAT_EQ(marker.GetNode().Position().y, 0.0f);

    // A jump straight into a second piece works too.
    GameObject& next = Ground("next", {100, 0}, {10, 10}, 0, true);
    marker.GetNode().SetPosition({100, 0, 0});
    Run(2);
    EXPECT_EQ(Log(next).Triggers(), 1);
}

}  // namespace
}  // namespace kb::test
