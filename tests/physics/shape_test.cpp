// Collider shapes: poses relative to the body, scale, polygons split for Box2D, two-sided edges.
#include <cmath>

#include "physics_fixture.hpp"

namespace kb::test {
namespace {

// Checks how collider outlines become Box2D shapes, first on the bare splitting function and then
// on whole objects in a world. The splitting tests judge the pieces by turn direction, vertex
// count and summed area, so they don't depend on where the cuts fall. The object tests look at the
// outcome through mass, fixture and body counts, ray hits and contacts. Their expected numbers
// follow from the geometry, such as density times area for mass.
bool IsConvexCcw(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        // The cross product of two successive edges is positive for a left turn: (0,0), (1,0),
        // (1,1) gives 1, and the same corner walked backwards gives -1. The small negative
        // allowance lets collinear points and rounding through.
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross < -1e-5f) return false;
    }
    // Lists of fewer than three points also end up here, so the caller has to check the size
    // separately.
    return true;
}

std::vector<Vec2> RegularPolygon(int n, float r) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i)
        p.push_back(Rotate({r, 0}, 360.0f * i / n));
    return p;
}

TEST(SplitConvex, PiecesAreConvexSmallEnoughAndCoverTheOutline) {
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
        size_t minPieces;
    };
    // The corner at (1,1) turns inwards, so no single convex piece can cover the shape. Its area
    // is 3 + 2 = 5.
    std::vector<Vec2> lShape{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<Vec2> lClockwise(lShape.rbegin(), lShape.rend());
    // A ground strip with a bumpy top: 12 points, concave in several places.
    std::vector<Vec2> bumpy{{0, 0}, {10, 0}, {10, 2}, {9, 3}, {8, 2}, {7, 3},
                            {6, 2}, {5, 3},  {4, 2},  {3, 3}, {2, 2}, {0, 2}};
    // The piece counts are lower bounds, so a different way of cutting that yields more pieces
    // still passes. The outline with repeated points is a plain 2 by 2 square once these are
    // dropped.
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"eight-gon stays whole", RegularPolygon(8, 2), 1},
        {"twelve-gon is split", RegularPolygon(12, 2), 2},
        {"forty-gon is split", RegularPolygon(40, 2), 6},
        {"L shape", lShape, 2},
        {"L shape clockwise", lClockwise, 2},
        {"repeated and collinear points",
         {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
         1},
        {"bumpy ground", bumpy, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pieces = SplitConvex(c.outline);
        EXPECT_GE(pieces.size(), c.minPieces);
        float area = 0;
        for (auto& piece : pieces) {
            EXPECT_GE(piece.size(), 3u);
            EXPECT_LE(piece.size(), static_cast<size_t>(kMaxPolygonVertices));
            EXPECT_TRUE(IsConvexCcw(piece));
            // Counter-clockwise pieces have positive area, so a gap lowers the sum and an overlap
            // raises it.
            area += SignedArea(piece);
        }
        // The clockwise L has a signed area of -5 while its pieces add up to +5, hence the
        // absolute value.
        EXPECT_NEAR(area, std::fabs(SignedArea(c.outline)), 1e-3f);
    }
}

TEST(SplitConvex, DegenerateOutlinesGiveNothing) {
    // In order: no points, too few, all on one line, all the same, and two with a coordinate that
    // is not finite.
    const std::vector<std::vector<Vec2>> cases = {
        {},
        {{1, 1}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
        {{0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {1, 0}, {std::nanf(""), 1}},
        {{0, 0}, {1, 0}, {INFINITY, 1}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SplitConvex(cases[i]).empty());
    }
}

TEST_F(PhysicsTest, PolygonMassMatchesItsAreaSoPiecesNeitherOverlapNorLeaveGaps) {
    GameObject& o = host.Create("lump");
    auto& rb = o.Add<Rigidbody>();
    auto& poly = o.Add<PolygonCollider>(
        std::vector<Vec2>{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});  // area 5
    // The density changes after the shape was added, so the mass must follow: 2 × 5 = 10.
    poly.SetDensity(2);
    EXPECT_NEAR(rb.Mass(), 10, 1e-3f);
    EXPECT_GE(poly.FixtureCount(), 2u);
    // Scaling the node scales the shape: area × 4.
    GameObject& big = host.Create("big");
    big.GetNode().SetLocalScale({2, 2, 1});
    auto& bigRb = big.Add<Rigidbody>();
    big.Add<PolygonCollider>(RegularPolygon(12, 1));
    // A twelve-gon of radius 1 has area 3, so at the default density the doubled one weighs 12.
    EXPECT_NEAR(bigRb.Mass(), 4 * std::fabs(SignedArea(RegularPolygon(12, 1))), 1e-3f);
}

TEST_F(PhysicsTest, BadShapesRealiseWithoutFixtures) {
    GameObject& o = host.Create("junk");
    auto& box = o.Add<BoxCollider>(Vec2{0, 1});
    auto& circle = o.Add<CircleCollider>(-1.0f);
    auto& poly = o.Add<PolygonCollider>(std::vector<Vec2>{{0, 0}, {1, 1}});
    auto& edge = o.Add<EdgeCollider>(std::vector<Vec2>{{0, 0}, {0, 0}});
    Run(2);
    for (Collider* c : std::vector<Collider*>{&box, &circle, &poly, &edge}) {
        // Realised means the collider has been processed, not that it has a shape in the world;
        // the fixture count tells the two apart.
        EXPECT_TRUE(c->Realised());
        EXPECT_EQ(c->FixtureCount(), 0u);
    }
    // Fixing the setting rebuilds the shape.
    box.SetSize({2, 1});
    Run(1);
    EXPECT_EQ(box.FixtureCount(), 1u);
}

TEST_F(PhysicsTest, ChildColliderSitsOnAncestorBodyWithItsPoseAndScale) {
    // The root's body is dynamic, and falling during the frame below would spoil the exact
    // positions.
    world.SetGravity({0, 0});
    GameObject& root = host.Create("root");
    root.GetNode().SetLocalScale({2, 2, 1});
    root.GetNode().SetRotation(90);
    auto& rb = root.Add<Rigidbody>();
    GameObject& child = host.Create("child", &root.GetNode());
    child.GetNode().SetLocalPosition({2, 0, 0});     // world (0, 4): rotated and scaled
    auto& circle = child.Add<CircleCollider>(0.5f);  // world radius 1
    Run(1);
    EXPECT_EQ(circle.AttachedRigidbody(), &rb);
    // The child must add its shape to the root's body and not bring a body of its own.
    EXPECT_EQ(world.BodyCount(), 1);
    // The circle's top is at 4 + 1 = 5, where a ray coming down from 10 meets it.
    auto hit = world.Raycast({0, 10}, {0, -1}, LayerMask::kEverything);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 5, 1e-3f);
    EXPECT_NEAR(hit->point.x, 0, 1e-3f);
    // Turning the root turns the shape with it about the body's origin.
    root.GetNode().SetRotation(180);
    // Half a turn puts the circle's centre at (-4, 0), so its left side is at -5. No frame runs
    // after the turn, so the cast must pick it up itself.
    hit = world.Raycast({-10, 0}, {1, 0}, LayerMask::kEverything);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, -5, 1e-3f);
}

TEST_F(PhysicsTest, ColliderAdoptedByARigidbodyAddedLater) {
    GameObject& o = host.Create("late");
    o.GetNode().SetPosition({0, 5, 0});
    auto& box = o.Add<BoxCollider>(Vec2{1, 1});
    Run(1);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    auto& rb = o.Add<Rigidbody>();
    Run(30);
    EXPECT_EQ(box.AttachedRigidbody(), &rb);
    // A body left over from when the collider stood alone would make this 2.
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_LT(o.GetNode().Position().y, 5);
}

TEST_F(PhysicsTest, EdgeHoldsBallsFromEitherSide) {
    world.SetGravity({0, 0});
    struct Case {
        const char* name;
        float startY, vy;
    };
    const Case cases[] = {{"from above", 2, -10}, {"from below", -2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A host for each case keeps the first ball and its contact out of the second count.
        Host h;
        auto& w = h.AddService<PhysicsWorld>();
        w.SetGravity({0, 0});
        GameObject& ground = h.Create("ground");
        ground.Add<EdgeCollider>(std::vector<Vec2>{{-10, 0}, {-2, 0}, {2, 0.2f}, {10, 0}});
        auto& log = ground.Add<ContactLog>();
        GameObject& ball = h.Create("ball");
        ball.GetNode().SetPosition({5, c.startY, 0});
        ball.Add<Rigidbody>().SetVelocity({0, c.vy});
        ball.Add<CircleCollider>(0.5f);
        // Thirty frames are half a second, enough for an unhindered ball to travel 5 units, from 2
        // to -3 and well past the edge.
        for (int i = 0; i < 30; ++i)
            h.RunFrame(kFrame);
        // Touching over several frames must still count as one contact.
        EXPECT_EQ(log.Collisions(), 1);
        // Resting on the edge, the centre is near 0.625 above or -0.375 below, so 0.3 is under
        // both; the sign check after it catches a ball that went through.
        EXPECT_GT(std::fabs(ball.GetNode().Position().y), 0.3f);  // the edge is at 0.125 there
        EXPECT_EQ(ball.GetNode().Position().y > 0, c.startY > 0);
    }
}

}  // namespace
}  // namespace kb::test
