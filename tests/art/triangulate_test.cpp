#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/art/kit.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/vector_sprite.hpp"

namespace {

using kb::Vec2;
using kickback::art::Poly;

// Signed area from the cross product of the edges a-b and a-c: positive when a, b, c run
// counterclockwise with y up, negative when clockwise. For (0,0), (2,0), (0,2) it is 0.5 * (2 * 2
// - 0 * 0) = 2. The casts make the products double, so summing many thin triangles loses little
// precision.
double TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return 0.5 * ((static_cast<double>(b.x) - a.x) * (c.y - a.y) -
                  (static_cast<double>(b.y) - a.y) * (c.x - a.x));
}

// Drops the sign, so an outline gives the same area whichever way it is wound.
double PolygonArea(const Poly& p) {
    return std::fabs(kickback::art::SignedArea(p));
}

struct AreaCase {
    std::string name;
    Poly points;
    double expectedArea;  // negative: the input's own shoelace area
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows the case name and not a dump of the struct.
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class TriangulateArea : public testing::TestWithParam<AreaCase> {};

// Summing |area| catches flipped and overlapping triangles as well as missing ones: any of
// them makes the sum differ from the polygon's area.
TEST_P(TriangulateArea, TrianglesTileThePolygonExactly) {
    const AreaCase& c = GetParam();
    const std::vector<int> idx = kb::Triangulate(c.points);
    // Has to stop the test on failure, because the loop below reads idx[i + 1] and idx[i + 2]
    // without a check of its own.
    ASSERT_EQ(idx.size() % 3, 0u);
    double absSum = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
        // The range check comes before the indices are used to read c.points, and as an ASSERT it
        // ends the test before a bad index can read out of bounds.
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(idx[i + k], 0);
            ASSERT_LT(idx[i + k], static_cast<int>(c.points.size()));
        }
        const double a = TriangleArea(c.points[idx[i]], c.points[idx[i + 1]], c.points[idx[i + 2]]);
        // Triangles must come out counterclockwise even for the clockwise inputs. The small
        // negative allowance lets slivers of nearly zero area through when rounding tips their
        // sign.
        EXPECT_GE(a, -1e-7) << "triangle " << i / 3 << " is wound backwards";
        absSum += std::fabs(a);
    }
    const double expected = c.expectedArea >= 0 ? c.expectedArea : PolygonArea(c.points);
    // The tolerance is relative for areas above 1 and absolute below: the comb, with area 11, may
    // be off by 0.0011, the unit square by 0.0001.
    EXPECT_NEAR(absSum, expected, 1e-4 * std::max(1.0, expected));
}

Poly Reversed(Poly p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// Area by hand: a 3 by 1 foot plus a 1 by 2 upright gives 5. The comb below is a 5 by 1 base with
// three 1 by 2 teeth, 5 + 6 = 11. Changing a point means changing the expected areas in the case
// list.
const Poly kLShape{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
const Poly kComb{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                 {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// The name of each case becomes part of the test name, so it must be unique and hold letters,
// digits and underscores only. Cases with -1 take their area from the outline itself.
INSTANTIATE_TEST_SUITE_P(
    ConvexAndConcave, TriangulateArea,
    testing::Values(
        AreaCase{"triangle", {{0, 0}, {2, 0}, {0, 2}}, 2},
        AreaCase{"square_ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        AreaCase{"square_cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
        AreaCase{"hexagon", kickback::art::Circle({1, 2}, 1.5f, 6), -1},
        AreaCase{"fine_circle", kickback::art::Circle({0, 0}, 1, 96), -1},
        AreaCase{"l_shape", kLShape, 5}, AreaCase{"l_shape_cw", Reversed(kLShape), 5},
        AreaCase{"comb", kComb, 11}, AreaCase{"comb_cw", Reversed(kComb), 11},
        AreaCase{"star", kickback::art::Star({0, 0}, 1, 0.4f, 5), -1},
        AreaCase{"spiky_star", kickback::art::Star({0, 0}, 1, 0.1f, 12), -1},
        AreaCase{"collinear_edge_points",
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {1.5f, 2}, {0, 2}, {0, 1}},
                 6},
        AreaCase{"duplicate_points", {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 4},
        AreaCase{"ring_keyhole", kickback::art::Ring({0, 0}, 1, 0.5f, 24), -1},
        AreaCase{"gear_keyhole",
                 kickback::art::Keyhole(kickback::art::Star({0, 0}, 1, 0.7f, 8, 0),
                                        kickback::art::Circle({0, 0}, 0.3f, 16)),
                 -1}),
    [](const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST(TriangulateArea, RingKeyholeMatchesAnnulusArea) {
    // The slit adds nothing: outer polygon minus inner polygon, both 64-gons.
    const Poly ring = kickback::art::Ring({0.5f, -0.25f}, 2, 1, 64);
    // The expected value uses 64-gons and not pi, since the gap matters at this tolerance: 3 * pi
    // is about 9.425, while the two 64-gons differ by about 9.410. The centres may differ from the
    // ring's because moving a polygon does not change its area.
    const double expected = PolygonArea(kickback::art::Circle({0, 0}, 2, 64)) -
                            PolygonArea(kickback::art::Circle({0, 0}, 1, 64));
    double sum = 0;
    const std::vector<int> idx = kb::Triangulate(ring);
    for (size_t i = 0; i < idx.size(); i += 3) {
        sum += std::fabs(TriangleArea(ring[idx[i]], ring[idx[i + 1]], ring[idx[i + 2]]));
    }
    EXPECT_NEAR(sum, expected, 1e-3);
}

TEST(TriangulateDegenerate, GivesNoTrianglesAndNeverHangs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Poly> inputs = {
        {},
        {{1, 1}},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},          // all on one line
        {{2, 2}, {2, 2}, {2, 2}, {2, 2}},          // one point repeated
        {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}},  // back and forth on a segment
        {{0, 0}, {1, 0}, {nan, 0.5f}, {0, 1}},     // not a number
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_TRUE(kb::Triangulate(inputs[i]).empty()) << "input " << i;
    }
}

TEST(TriangulateDegenerate, SelfIntersectingOutlineEndsWithValidIndices) {
    // A bow tie and a pentagram drawn as one crossing outline: there is no right answer, but
    // the result must come back and index only real points.
    const std::vector<Poly> inputs = {
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},
        {{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}},
    };
    for (const Poly& p : inputs) {
        const std::vector<int> idx = kb::Triangulate(p);
        EXPECT_EQ(idx.size() % 3, 0u);
        // A simple polygon of n points splits into n - 2 triangles, so the four-point bow tie may
        // give at most 6 indices and the five-point pentagram at most 9.
        EXPECT_LE(idx.size(), (p.size() - 2) * 3);
        for (int i : idx) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, static_cast<int>(p.size()));
        }
    }
}

TEST(VectorSprite, MeshCarriesShapeColoursInDrawingOrderAndBoundsCoverAllShapes) {
    const kb::Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
    const kb::VectorSprite sprite("two", {{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}, red},
                                          {{{5, 5}, {6, 6}}, red},  // too few points: skipped
                                          {{{-1, -2}, {0, -2}, {-0.5f, 3}}, blue}});
    // The rectangle gives two triangles and the last shape one, so 6 + 3 = 9 vertices. The
    // two-point shape adds none.
    ASSERT_EQ(sprite.Mesh().size(), 9u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sprite.Mesh()[i].color, red);
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(sprite.Mesh()[i].color, blue);
    EXPECT_EQ(sprite.Bounds().min, (Vec2{-1, -2}));
    // The corner mixes two shapes: x = 2 comes from the rectangle and y = 3 from the triangle. The
    // skipped shape reaches (6, 6) and must not stretch the box.
    EXPECT_EQ(sprite.Bounds().max, (Vec2{2, 3}));
    EXPECT_EQ(sprite.Name(), "two");
}

// The runs a sprite is drawn in: every vertex in exactly one, in order, inside its run's box;
// and a run wholly outside the view is not drawn, while the rest is drawn as it was.
TEST(VectorSprite, RunsCoverTheMeshInOrderAndOnlyRunsOffScreenAreSkipped) {
    std::vector<kb::VectorShape> shapes;
    for (int i = 0; i < 40; ++i)  // a row of twelve-sided blobs from x = 0 to x = 78
        shapes.push_back({kickback::art::Ellipse({i * 2.0f, 0}, 0.8f, 0.5f, 12), {1, 0, 0, 1}});
    const kb::VectorSprite sprite("row", shapes);
    const auto& mesh = sprite.Mesh();
    const auto& runs = sprite.Runs();
    ASSERT_GT(runs.size(), 2u);
    size_t next = 0;
    for (const kb::MeshRun& r : runs) {
        EXPECT_EQ(r.begin, next);
        EXPECT_EQ((r.end - r.begin) % 3, 0u);
        for (size_t i = r.begin; i < r.end; ++i) {
            EXPECT_GE(mesh[i].position.x, r.box.min.x);
            EXPECT_LE(mesh[i].position.x, r.box.max.x);
            EXPECT_GE(mesh[i].position.y, r.box.min.y);
            EXPECT_LE(mesh[i].position.y, r.box.max.y);
        }
        next = r.end;
    }
    EXPECT_EQ(next, mesh.size());

    auto drawn = [&](float cameraX) {
        kb::DrawList list(nullptr);
        const kb::WorldView view{{cameraX, 0}, 0, 10, {200, 100}};  // 20 units wide
        kb::DrawSprite(list, view, sprite, {{0, 0}, 0, {1, 1}}, {});
        return list.Pending();
    };
    // The view shows 20 of the row's 80 units: at its left end, in its middle, and far past it.
    const auto left = drawn(0);
    EXPECT_LT(left.size(), mesh.size());
    EXPECT_GT(left.size(), 0u);
    // What is drawn is the start of the mesh, placed as ever: the first run's vertices.
    for (size_t i = 0; i < left.size() && i < runs.front().end; ++i) {
        const kb::Vec2 p = mesh[i].position;
        EXPECT_FLOAT_EQ(left[i].position.x, 100 + p.x * 10);
        EXPECT_FLOAT_EQ(left[i].position.y, 50 - p.y * 10);
    }
    const auto middle = drawn(39);
    EXPECT_LT(middle.size(), mesh.size());
    EXPECT_GT(middle.size(), 0u);
    EXPECT_TRUE(drawn(1000).empty());
}

TEST(VectorSprite, EmptyOrDegenerateShapesGiveAnEmptyMeshAndAZeroBox) {
    const kb::VectorSprite none("none", {});
    EXPECT_TRUE(none.Mesh().empty());
    EXPECT_EQ(none.Bounds().min, (Vec2{0, 0}));
    EXPECT_EQ(none.Bounds().max, (Vec2{0, 0}));
    // Three points on the line y = 0 enclose no area, so a shape with enough points can still add
    // nothing to the mesh.
    const kb::VectorSprite flat("flat", {{{{0, 0}, {1, 0}, {2, 0}}, {}}});
    EXPECT_TRUE(flat.Mesh().empty());
}

}  // namespace
