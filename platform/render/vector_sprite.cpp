#include "platform/render/vector_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kb {

namespace {

// Points closer than this are one point; art is authored in units of about 1, so this is far
// below anything visible and well above float noise.
constexpr float kMergeDistance = 1e-5f;
// Twice the area of a triangle below which three points count as collinear.
constexpr float kCollinearArea = 1e-9f;
// The fewest vertices a run of the mesh has before it ends at a shape's end.
constexpr size_t kRunVertices = 96;

float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Near(Vec2 a, Vec2 b) {
    return std::fabs(a.x - b.x) <= kMergeDistance && std::fabs(a.y - b.y) <= kMergeDistance;
}

// Inside or on the edge of the counter-clockwise triangle abc. A point that coincides with a
// corner does not count: keyhole polygons (a ring cut open by a zero-width slit) repeat their
// slit corners, and those repeats must not block every ear around them.
bool Blocks(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    if (Near(p, a) || Near(p, b) || Near(p, c)) return false;
    return Cross(a, b, p) >= -kCollinearArea && Cross(b, c, p) >= -kCollinearArea &&
           Cross(c, a, p) >= -kCollinearArea;
}

}  // namespace

std::vector<int> Triangulate(const std::vector<Vec2>& points) {
    std::vector<int> out;
    // Drop repeats of the previous point (and a closing copy of the first one) up front.
    std::vector<int> ring;
    ring.reserve(points.size());
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const Vec2 p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
        if (!ring.empty() && Near(points[ring.back()], p)) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && Near(points[ring.front()], points[ring.back()]))
        ring.pop_back();
    if (ring.size() < 3) return out;

    double area2 = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = points[ring[i]], b = points[ring[(i + 1) % ring.size()]];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (std::fabs(area2) <= kCollinearArea) return out;
    // Clip ears of a counter-clockwise ring; a clockwise input is simply walked backwards.
    if (area2 < 0) std::reverse(ring.begin(), ring.end());

    out.reserve((ring.size() - 2) * 3);
    // Every pass of the loop removes one vertex, so it ends after at most n passes whatever
    // the input (self-intersecting outlines included). Each search starts beside the last ear
    // cut: that is where a new ear has just formed, so a long outline (a terrain piece's line has
    // hundreds of points) is cut in about n searches of one corner each, not n scans from the
    // start.
    int start = 0;
    while (ring.size() >= 3) {
        const int n = static_cast<int>(ring.size());
        int ear = -1;
        int fallback = -1;
        float fallbackCross = 0;
        for (int k = 0; k < n && ear < 0; ++k) {
            const int i = (start + k) % n;
            const Vec2 a = points[ring[(i + n - 1) % n]], b = points[ring[i]],
                       c = points[ring[(i + 1) % n]];
            const float cross = Cross(a, b, c);
            if (std::fabs(cross) <= kCollinearArea) {
                // A collinear (or spike) vertex adds no area: drop it without a triangle.
                ear = i;
                break;
            }
            if (cross < 0) continue;  // reflex
            if (cross > fallbackCross) {
                fallbackCross = cross;
                fallback = i;
            }
            bool empty = true;
            for (int j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                empty = !Blocks(points[ring[j]], a, b, c);
            }
            if (empty) ear = i;
        }
        bool emit = true;
        if (ear < 0) {
            // No clean ear: the outline crosses itself. Cut the fattest convex corner so the
            // result stays close to the intended shape; with none left, stop.
            if (fallback < 0) break;
            ear = fallback;
        } else {
            const Vec2 a = points[ring[(ear + n - 1) % n]], b = points[ring[ear]],
                       c = points[ring[(ear + 1) % n]];
            emit = std::fabs(Cross(a, b, c)) > kCollinearArea;
        }
        if (emit) {
            out.push_back(ring[(ear + n - 1) % n]);
            out.push_back(ring[ear]);
            out.push_back(ring[(ear + 1) % n]);
        }
        ring.erase(ring.begin() + ear);
        start = ear > 0 ? ear - 1 : 0;
    }
    return out;
}

namespace {

// A simple polygon of n corners is cut into at most n - 2 triangles.
size_t MeshVerticesAtMost(const std::vector<VectorShape>& shapes) {
    size_t n = 0;
    for (const VectorShape& shape : shapes)
        if (shape.points.size() >= 3) n += (shape.points.size() - 2) * 3;
    return n;
}

}  // namespace

VectorSprite::VectorSprite(std::string name, std::vector<VectorShape> shapes)
    : name_(std::move(name)), shapes_(std::move(shapes)) {
    Made();
}

VectorSprite::VectorSprite(MadeLater, std::string name, MakeShapes make)
    : name_(std::move(name)), make_(std::move(make)) {}

void VectorSprite::Made() const {
    std::call_once(shapesMade_, [this] {
        if (make_) {
            shapes_ = make_();
            make_ = nullptr;  // what it held (the piece's line, say) goes with it
        }
        // The box of every point of every shape that is drawn.
        constexpr float kInf = std::numeric_limits<float>::infinity();
        bounds_ = {{kInf, kInf}, {-kInf, -kInf}};
        bool any = false;
        for (const VectorShape& shape : shapes_) {
            if (shape.points.size() < 3) continue;
            for (Vec2 p : shape.points) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                bounds_.min = {std::min(bounds_.min.x, p.x), std::min(bounds_.min.y, p.y)};
                bounds_.max = {std::max(bounds_.max.x, p.x), std::max(bounds_.max.y, p.y)};
                any = true;
            }
        }
        // An empty sprite has an empty box at the origin rather than an inverted infinite one.
        if (!any) bounds_ = {{0, 0}, {0, 0}};
    });
}

const std::vector<VectorShape>& VectorSprite::Shapes() const {
    Made();
    return shapes_;
}

const SpriteBounds& VectorSprite::Bounds() const {
    Made();
    return bounds_;
}

const std::vector<MeshVertex>& VectorSprite::Mesh() const {
    Made();
    std::call_once(meshMade_, [this] {
        // Reserved at the most it can take, so that MeshBytes is what the mesh holds.
        mesh_.reserve(MeshVerticesAtMost(shapes_));
        MeshRun run;
        auto close = [this, &run] {
            if (run.end > run.begin) runs_.push_back(run);
            run = {mesh_.size(), mesh_.size(), {}};
        };
        for (const VectorShape& shape : shapes_) {
            if (shape.points.size() < 3) continue;
            for (int index : Triangulate(shape.points)) {
                const Vec2 p = shape.points[index];
                if (run.end == run.begin) {
                    run.box = {p, p};
                } else {
                    run.box.min = {std::min(run.box.min.x, p.x), std::min(run.box.min.y, p.y)};
                    run.box.max = {std::max(run.box.max.x, p.x), std::max(run.box.max.y, p.y)};
                }
                mesh_.push_back({p, shape.color});
                run.end = mesh_.size();
            }
            // Runs end between shapes once they are long enough that a box's test costs little
            // beside the vertices it may spare.
            if (run.end - run.begin >= kRunVertices) close();
        }
        close();
    });
    return mesh_;
}

const std::vector<MeshRun>& VectorSprite::Runs() const {
    Mesh();
    return runs_;
}

size_t VectorSprite::MeshBytes() const {
    Made();
    return MeshVerticesAtMost(shapes_) * sizeof(MeshVertex);
}

}  // namespace kb
