// Vector art: a sprite is a list of filled polygons drawn in order, triangulated once, when it is
// first drawn.
#pragma once

#include <functional>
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

// A stretch of a sprite's mesh, in drawing order, and the box of its points: a part of a large
// sprite that lies outside the view is skipped whole.
struct MeshRun {
    size_t begin = 0, end = 0;  // vertex indices
    SpriteBounds box;
};

class VectorSprite {
public:
    using MakeShapes = std::function<std::vector<VectorShape>()>;
    struct MadeLater {};

    // The box is found at once; the shapes are triangulated when the mesh is first asked for,
    // so that a sprite nobody draws (a headless game, a replay being checked) costs no
    // triangulation. Shapes with fewer than three points are skipped.
    VectorSprite(std::string name, std::vector<VectorShape> shapes);
    // A picture whose very shapes are made when something first asks for them (its shapes, its
    // box or its mesh): one that is never drawn is never made. `make` runs once, and must give
    // the same shapes whenever it would run (it draws on no shared state).
    VectorSprite(MadeLater, std::string name, MakeShapes make);

    const std::string& Name() const { return name_; }
    const std::vector<VectorShape>& Shapes() const;
    // Triangle list: every three vertices make one triangle, in drawing order. Made on the first
    // call (from any thread), the same list every time.
    const std::vector<MeshVertex>& Mesh() const;
    // The mesh cut into runs of whole shapes (a few dozen triangles or more each, every vertex in
    // one run, in order), made with the mesh.
    const std::vector<MeshRun>& Runs() const;
    const SpriteBounds& Bounds() const;
    // The bytes the mesh holds once made, whether or not it is made yet: what keeping the
    // sprite costs once it has been drawn.
    size_t MeshBytes() const;

private:
    void Made() const;

    std::string name_;
    mutable MakeShapes make_;
    mutable std::once_flag shapesMade_;
    mutable std::vector<VectorShape> shapes_;
    mutable SpriteBounds bounds_;
    mutable std::once_flag meshMade_;
    mutable std::vector<MeshVertex> mesh_;
    mutable std::vector<MeshRun> runs_;
};

using Sprite = std::shared_ptr<const VectorSprite>;

inline Sprite MakeSprite(std::string name, std::vector<VectorShape> shapes) {
    return std::make_shared<const VectorSprite>(std::move(name), std::move(shapes));
}

// A sprite whose shapes `make` gives when they are first needed (see VectorSprite).
inline Sprite MakeLazySprite(std::string name, VectorSprite::MakeShapes make) {
    return std::make_shared<const VectorSprite>(VectorSprite::MadeLater{}, std::move(name),
                                                std::move(make));
}

// Ear-clipping triangulation of a simple polygon; returns indices into `points`, three per
// triangle. Collinear and duplicate points are tolerated.
std::vector<int> Triangulate(const std::vector<Vec2>& points);

}  // namespace kb
