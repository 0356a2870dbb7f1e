// Turns an outline into convex pieces that Box2D polygons can hold (at most 8 vertices each).
#pragma once

#include <span>
#include <vector>

#include "platform/host/math.hpp"

namespace kb {

constexpr int kMaxPolygonVertices = 8;

// Splits a simple outline (either winding) into convex pieces of 3..kMaxPolygonVertices vertices,
// counter-clockwise, covering the same area. A concave outline is triangulated and the triangles
// merged back into as few convex pieces as the greedy merge finds; an outline that crosses itself
// falls back to its convex hull. Repeated and collinear points are dropped. Fewer than three
// distinct points, a zero area or a non-finite coordinate give no pieces.
std::vector<std::vector<Vec2>> SplitConvex(std::span<const Vec2> outline);

// Signed area (positive for counter-clockwise).
float SignedArea(std::span<const Vec2> polygon);

}  // namespace kb
