#include "platform/render/sprite_renderer.hpp"

namespace kb {

Placement Placement::Of(const Node& node) {
    Vec3 s = node.LossyScale();
    return {node.Position().xy(), node.Rotation(), {s.x, s.y}};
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

void SpriteRenderer::DrawWorld(DrawList& list, const WorldView& view) const {
    if (!sprite) return;
    Placement at = Placement::Of(GetNode());
    if (flipX) at.scale.x = -at.scale.x;
    if (flipY) at.scale.y = -at.scale.y;
    DrawSprite(list, view, *sprite, at, color);
}

}  // namespace kb
