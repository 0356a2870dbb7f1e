#include "platform/render/sprite_renderer.hpp"

#include <cmath>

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
    // The placement's and the view's turns are the same for every vertex: their sines and cosines
    // are taken once here, not twice a vertex (the same floats as Placement::Apply and
    // WorldView::ToPixels give). A piece of terrain has a thousand triangles and more.
    const float ca = std::cos(at.rotation * kDegToRad), sa = std::sin(at.rotation * kDegToRad);
    const float turn = -view.cameraRotation * kDegToRad;
    const float cv = std::cos(turn), sv = std::sin(turn);
    const float halfW = view.viewport.width * 0.5f, halfH = view.viewport.height * 0.5f;
    const float ppu = view.pixelsPerUnit;
    const bool plain = tint == Color{};
    const auto& mesh = sprite.Mesh();
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        DrawVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& m = mesh[i + k];
            Vec2 p{m.position.x * at.scale.x, m.position.y * at.scale.y};
            Vec2 w = at.position + Vec2{p.x * ca - p.y * sa, p.x * sa + p.y * ca};
            Vec2 d = w - view.cameraPosition;
            d = {d.x * cv - d.y * sv, d.x * sv + d.y * cv};
            v[k] = {{halfW + d.x * ppu, halfH - d.y * ppu}, plain ? m.color : m.color * tint, {}};
        }
        list.Triangle(v[0], v[1], v[2]);
    }
}

void SpriteRenderer::FadeTo(Color c) {
    const Host& host = GetHost();
    if (!host.InLogicFrame()) {
        fadeFrame_ = 0;
    } else if (fadeFrame_ != host.FrameCount()) {
        fadeFrom_ = color;
        fadeFrame_ = host.FrameCount();
    }
    fadeTo_ = c;
    color = c;
}

Color SpriteRenderer::DrawnColor() const {
    if (fadeFrame_ == 0) return color;
    const Host& host = GetHost();
    if (host.InLogicFrame() || fadeFrame_ != host.FrameCount() || !(color == fadeTo_) ||
        host.DrawFraction() >= 1)
        return color;
    return Color::Lerp(fadeFrom_, fadeTo_, host.DrawFraction());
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
    DrawSprite(list, view, *sprite, DrawnPlacement(), DrawnColor());
}

}  // namespace kb
