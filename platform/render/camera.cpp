#include "platform/render/camera.hpp"

#include "platform/render/renderer.hpp"

namespace kb {

namespace {
constexpr IntSize kDefaultViewport{1920, 1080};
}

Camera* Camera::Main(Host& host) {
    for (const auto& obj : host.Objects()) {
        if (!obj->ActiveInHierarchy()) continue;
        for (const auto& c : obj->Components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->main) return cam;
    }
    return nullptr;
}

IntSize Camera::ViewportPixels() const {
    if (const auto* r = GetHost().FindService<Renderer>()) {
        IntSize s = r->OutputSize();
        if (s.width > 0 && s.height > 0) return s;
    }
    return kDefaultViewport;
}

Camera::PixelRect Camera::WorldRect(IntSize viewport) const {
    float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    if (!(narrowestAspect > 0) || w <= 0 || h <= 0 || w / h >= narrowestAspect) return {0, 0, w, h};
    float band = w / narrowestAspect;
    return {0, (h - band) * 0.5f, w, band};
}

float Camera::Aspect() const {
    PixelRect r = WorldRect(ViewportPixels());
    return r.width / r.height;
}

bool Camera::Visible() const {
    if (!main) return false;
    PixelRect r = WorldRect(ViewportPixels());
    return r.y > 0.5f;
}

void Camera::DrawWorld(DrawList& list, const WorldView& view) const {
    PixelRect r = WorldRect(view.viewport);
    if (r.y <= 0) return;
    float w = static_cast<float>(view.viewport.width);
    float h = static_cast<float>(view.viewport.height);
    auto bar = [&](float y0, float y1) {
        list.Quad({{0, y0}, barColor, {}}, {{w, y0}, barColor, {}}, {{w, y1}, barColor, {}},
                  {{0, y1}, barColor, {}});
    };
    bar(0, r.y);
    bar(r.y + r.height, h);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Node& n = GetNode();
    Vec3 c = n.Position();
    Vec2 d = Rotate(world.xy() - c.xy(), -n.Rotation());
    float h = 2 * orthographicSize;
    return {d.x / (h * Aspect()) + 0.5f, d.y / h + 0.5f, world.z - c.z};
}

Vec3 Camera::ViewportToWorld(Vec3 vp) const {
    const Node& n = GetNode();
    Vec3 c = n.Position();
    float h = 2 * orthographicSize;
    Vec2 d = Rotate({(vp.x - 0.5f) * h * Aspect(), (vp.y - 0.5f) * h}, n.Rotation());
    return {c.x + d.x, c.y + d.y, c.z + vp.z};
}

Vec3 Camera::ScreenToWorld(Vec2 pixels) const {
    PixelRect r = WorldRect(ViewportPixels());
    Vec3 w = ViewportToWorld(
        {(pixels.x - r.x) / r.width, 1.0f - (pixels.y - r.y) / r.height, -GetNode().Position().z});
    return {w.x, w.y, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    return View(ViewportPixels()).ToPixels(world.xy());
}

WorldView Camera::View(IntSize viewport) const {
    WorldView v;
    v.cameraPosition = GetNode().Position().xy();
    v.cameraRotation = GetNode().Rotation();
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    // The band's centre is the window's, so only the scale changes with a letterbox.
    v.pixelsPerUnit = WorldRect(viewport).height / (2 * size);
    v.viewport = viewport;
    return v;
}

}  // namespace kb
