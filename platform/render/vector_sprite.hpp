// Vector art: a sprite is a list of filled polygons drawn in order, triangulated once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/math.hpp"

namespace kb {

// One filled, simple (non self-intersecting) polygon in sprite units; either winding.
struct VectorShape {
    std::vector<Vec2> points;
    Color color;
};

struct MeshVertex {
    Vec2 position;
    Color color;
};

struct SpriteBounds {
    Vec2 min, max;
};

class VectorSprite {
public:
    // Triangulates every shape once. Shapes with fewer than three points are skipped.
    VectorSprite(std::string name, std::vector<VectorShape> shapes);

    const std::string& Name() const { return name_; }
    const std::vector<VectorShape>& Shapes() const { return shapes_; }
    // Triangle list: every three vertices make one triangle, in drawing order.
    const std::vector<MeshVertex>& Mesh() const { return mesh_; }
    const SpriteBounds& Bounds() const { return bounds_; }

private:
    std::string name_;
    std::vector<VectorShape> shapes_;
    std::vector<MeshVertex> mesh_;
    SpriteBounds bounds_;
};

using Sprite = std::shared_ptr<const VectorSprite>;

inline Sprite MakeSprite(std::string name, std::vector<VectorShape> shapes) {
    return std::make_shared<const VectorSprite>(std::move(name), std::move(shapes));
}

// Ear-clipping triangulation of a simple polygon; returns indices into `points`, three per
// triangle. Collinear and duplicate points are tolerated.
std::vector<int> Triangulate(const std::vector<Vec2>& points);

}  // namespace kb
