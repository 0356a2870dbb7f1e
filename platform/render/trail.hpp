// A ribbon behind a moving node: the node's recent world positions, fading to transparent.
#pragma once

#include <deque>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

class Renderer;

class TrailRenderer : public Behaviour, public WorldDrawable {
public:
    float time = 0.5f;   // seconds a point stays
    float width = 0.2f;  // width at the head, world units
    float endWidth = 0;  // width at the tail, as a multiple of the head's width
    Color color;         // the head's colour; the tail is transparent
    float minVertexDistance = 0.05f;
    bool emitting = true;  // when false, no new points are added; old ones expire
    int sortingOrder = 0;
    bool visible = true;

    void Clear() { points_.clear(); }
    size_t PointCount() const { return points_.size(); }

    void OnCreate() override;
    void FrameTick() override;
    // A trail switched off and on again starts afresh rather than jumping across the gap.
    void OnActiveChanged(bool active) override {
        if (active) Clear();
    }

    int SortingOrder() const override { return sortingOrder; }
    bool Visible() const override { return visible && points_.size() >= 1; }
    float SortDepth() const override { return GetNode().Position().z; }
    bool WorldBounds(WorldRect& out) const override;
    void DrawWorld(DrawList& list, const WorldView& view) const override;

private:
    struct Point {
        Vec2 position;
        double born;
    };
    void Sample();
    std::deque<Point> points_;
    const Renderer* renderer_ = nullptr;  // asked whether any picture is to come
};

}  // namespace kb
