#include "platform/render/trail.hpp"

#include <algorithm>
#include <vector>

#include "platform/render/renderer.hpp"

namespace kb {

void TrailRenderer::Sample() {
    double now = Time();
    while (!points_.empty() && now - points_.front().born > time)
        points_.pop_front();
    if (!emitting) return;
    // Where the node is after this frame; drawing moves the newest point to where the node is
    // drawn, so that the ribbon stays attached to what is seen.
    Vec2 p = GetNode().Position().xy();
    // The newest point follows the node; a new one is kept only once it is far enough along,
    // so that a slow node does not pile up points.
    if (points_.size() >= 2 &&
        (p - points_[points_.size() - 2].position).Length() < minVertexDistance) {
        points_.back() = {p, now};
        return;
    }
    points_.push_back({p, now});
}

void TrailRenderer::OnCreate() {
    renderer_ = GetHost().FindService<Renderer>();
}

void TrailRenderer::FrameTick() {
    // With no picture to come the ribbon is nobody's to see.
    if (renderer_ && renderer_->NoPictures()) {
        points_.clear();
        return;
    }
    Sample();
}

bool TrailRenderer::WorldBounds(WorldRect& out) const {
    WorldRect r;
    for (const Point& p : points_)
        r.Add(p.position);
    out = r.Grown(width * std::max(1.0f, endWidth) * 0.5f);
    return true;
}

void TrailRenderer::DrawWorld(DrawList& list, const WorldView& view) const {
    size_t n = points_.size();
    if (n < 2 || time <= 0) return;
    std::vector<Vec2> pts;
    std::vector<float> ages;
    pts.reserve(n);
    double now = points_.back().born;
    for (const Point& p : points_) {
        pts.push_back(p.position);
        ages.push_back(static_cast<float>(std::clamp((now - p.born) / time, 0.0, 1.0)));
    }
    if (emitting) pts.back() = GetNode().DrawnPose().position.xy();
    std::vector<DrawVertex> left(pts.size()), right(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < pts.size() ? i + 1 : i];
        Vec2 d = b - a;
        float len = d.Length();
        Vec2 normal = len > 1e-6f ? Vec2{-d.y / len, d.x / len} : Vec2{0, 1};
        float t = ages[i];
        float w = width * (1 + (endWidth - 1) * t) * 0.5f;
        Color c = color;
        c.a *= 1 - t;
        left[i] = {view.ToPixels(pts[i] + normal * w), c, {}};
        right[i] = {view.ToPixels(pts[i] - normal * w), c, {}};
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        list.Quad(left[i], left[i + 1], right[i + 1], right[i]);
}

}  // namespace kb
