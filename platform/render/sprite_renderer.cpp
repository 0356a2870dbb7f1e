#include "platform/render/sprite_renderer.hpp"

namespace kb {

Placement Placement::Of(const Node& node) {
    Vec3 s = node.LossyScale();
    return {node.Position().xy(), node.Rotation(), {s.x, s.y}};
}

Placement Placement::Drawn(const Node& node) {
    Pose p = node.DrawnPose();
    return {p.position.xy(), p.rotation, {p.scale.x, p.scale.y}};
}

WorldRect Placement::Around(Vec2 min, Vec2 max) const {
    WorldRect r;
    for (Vec2 corner : {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}})
        r.Add(Apply(corner));
    return r;
}

void DrawSprite(DrawList& list, const WorldView& view, const VectorSprite& sprite,
                const Placement& at, Color tint) {
    const auto& mesh = sprite.Mesh();
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        DrawVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& m = mesh[i + k];
            v[k] = {view.ToPixels(at.Apply(m.position)), m.color * tint, {}};
        }
        list.Triangle(v[0], v[1], v[2]);
    }
}

Placement SpriteRenderer::DrawnPlacement() const {
    Placement at = Placement::Drawn(GetNode());
    if (flipX) at.scale.x = -at.scale.x;
    if (flipY) at.scale.y = -at.scale.y;
    return at;
}

bool SpriteRenderer::WorldBounds(WorldRect& out) const {
    if (!sprite) return false;
    const SpriteBounds& b = sprite->Bounds();
    out = DrawnPlacement().Around(b.min, b.max);
    return true;
}

void SpriteRenderer::DrawWorld(DrawList& list, const WorldView& view) const {
    if (!sprite) return;
    DrawSprite(list, view, *sprite, DrawnPlacement(), color);
}

}  // namespace kb
