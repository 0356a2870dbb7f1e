// Draws a vector sprite at its node's world transform.
#pragma once

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {

// A world placement: position, rotation (degrees) and scale, composed as p' = pos + R(s * p).
struct Placement {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};

    Vec2 Apply(Vec2 p) const { return position + Rotate({p.x * scale.x, p.y * scale.y}, rotation); }
    static Placement Of(const Node& node);
    // At the node's drawn pose (between logic frames; see Node::DrawnPose).
    static Placement Drawn(const Node& node);
    // The world rectangle around a local one placed here.
    WorldRect Around(Vec2 min, Vec2 max) const;
};

// Draws a sprite's triangles, tinted, through a placement and a view.
void DrawSprite(DrawList& list, const WorldView& view, const VectorSprite& sprite,
                const Placement& at, Color tint);

class SpriteRenderer : public Component, public WorldDrawable {
public:
    Sprite sprite;
    Color color;  // multiplies every shape's colour
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    bool visible = true;

    // A change of colour meant to be seen as a fade (the sky's, the backdrop's): drawn between
    // the colour before and after the logic frame that made it, as a node's pose is
    // (Node::DrawnPose). Plain writes of `color` are drawn as they are.
    void FadeTo(Color c);
    // The colour drawn now; inside a logic frame, `color`.
    Color DrawnColor() const;

    int SortingOrder() const override { return sortingOrder; }
    bool Visible() const override { return visible && sprite && DrawnColor().a > 0; }
    float SortDepth() const override { return GetNode().Position().z; }
    bool WorldBounds(WorldRect& out) const override;
    void DrawWorld(DrawList& list, const WorldView& view) const override;

private:
    Placement DrawnPlacement() const;
    Color fadeFrom_, fadeTo_;
    uint64_t fadeFrame_ = 0;
};

}  // namespace kb
