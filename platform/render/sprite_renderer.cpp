// Drawing only: where sprites are drawn; nothing here reaches the simulation. The C library's maths
// may be used (scripts/check-maths).
#include "platform/render/sprite_renderer.hpp"

#include <algorithm>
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

// All four corners are needed because a turn can make any of them the extreme: a box from -1 to 1
// turned by 45 degrees reaches about 1.41 each way.
WorldRect Placement::Around(Vec2 min, Vec2 max) const {
    WorldRect r;
    for (Vec2 corner : {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}})
        r.Add(Apply(corner));
    return r;
}

void DrawSprite(DrawList& list, const WorldView& view, const VectorSprite& sprite,
                const Placement& at, Color tint) {
    // The placement and the view make one affine map from sprite units to window pixels: its
    // six numbers are worked out once here, and each vertex then costs four products and four
    // sums. A piece of terrain has a thousand triangles and more.
    const float ca = std::cos(at.rotation * kDegToRad), sa = std::sin(at.rotation * kDegToRad);
    const float turn = -view.cameraRotation * kDegToRad;
    const float cv = std::cos(turn), sv = std::sin(turn);
    const float ppu = view.pixelsPerUnit;
    // The sprite's origin from the camera, in the view's turn.
    const Vec2 o = at.position - view.cameraPosition;
    const float tx = view.viewport.width * 0.5f + (o.x * cv - o.y * sv) * ppu;
    const float ty = view.viewport.height * 0.5f - (o.x * sv + o.y * cv) * ppu;
    // Sprite x and y (scaled, turned by the placement, then by the view), in pixels, y down.
    const float xx = (cv * ca - sv * sa) * at.scale.x * ppu;
    const float xy = (cv * -sa - sv * ca) * at.scale.y * ppu;
    const float yx = -(sv * ca + cv * sa) * at.scale.x * ppu;
    const float yy = -(sv * -sa + cv * ca) * at.scale.y * ppu;
    const bool plain = tint == Color{};
    const auto& mesh = sprite.Mesh();
    if (mesh.empty()) return;
    auto place = [&](Vec2 p) -> Vec2 {
        return {tx + p.x * xx + p.y * xy, ty + p.x * yx + p.y * yy};
    };
    // A run whose box lands wholly outside the view (a pixel's margin) draws nothing: skipped.
    const float w = static_cast<float>(view.viewport.width) + 1,
                h = static_cast<float>(view.viewport.height) + 1;
    // A shape's vertices share its colour: each run of one colour is converted once.
    Color last = mesh.front().color;
    Rgba8 bytes = ToRgba8(plain ? last : last * tint);
    for (const MeshRun& run : sprite.Runs()) {
        const Vec2 a = place(run.box.min), b = place({run.box.max.x, run.box.min.y}),
                   c = place(run.box.max), d = place({run.box.min.x, run.box.max.y});
        if (std::max({a.x, b.x, c.x, d.x}) < -1 || std::min({a.x, b.x, c.x, d.x}) > w ||
            std::max({a.y, b.y, c.y, d.y}) < -1 || std::min({a.y, b.y, c.y, d.y}) > h)
            continue;
        DrawVertex* out = list.Extend(run.end - run.begin);
        for (size_t i = run.begin; i < run.end; ++i) {
            const MeshVertex& m = mesh[i];
            if (!(m.color == last)) {
                last = m.color;
                bytes = ToRgba8(plain ? last : last * tint);
            }
            *out++ = {place(m.position), bytes};
        }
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
    // A negative scale mirrors the sprite about the node's origin, not about its own middle.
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
