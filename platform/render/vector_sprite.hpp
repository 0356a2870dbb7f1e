// Vector art: a sprite is a list of filled polygons drawn in order, triangulated once, when it is
// first drawn.
#pragma once

#include <memory>
#include <mutex>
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
    // The box is found at once; the shapes are triangulated when the mesh is first asked for,
    // so that a sprite nobody draws (a headless game, a replay being checked) costs no
    // triangulation. Shapes with fewer than three points are skipped.
    VectorSprite(std::string name, std::vector<VectorShape> shapes);

    const std::string& Name() const { return name_; }
    const std::vector<VectorShape>& Shapes() const { return shapes_; }
    // Triangle list: every three vertices make one triangle, in drawing order. Made on the first
    // call (from any thread), the same list every time.
    const std::vector<MeshVertex>& Mesh() const;
    const SpriteBounds& Bounds() const { return bounds_; }
    // The bytes the mesh holds once made, whether or not it is made yet: what keeping the
    // sprite costs once it has been drawn.
    size_t MeshBytes() const;

private:
    std::string name_;
    std::vector<VectorShape> shapes_;
    mutable std::once_flag meshMade_;
    mutable std::vector<MeshVertex> mesh_;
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
