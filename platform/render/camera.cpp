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

float Camera::Aspect() const {
    IntSize s = ViewportPixels();
    return static_cast<float>(s.width) / static_cast<float>(s.height);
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
    IntSize s = ViewportPixels();
    Vec3 w =
        ViewportToWorld({pixels.x / s.width, 1.0f - pixels.y / s.height, -GetNode().Position().z});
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
    v.pixelsPerUnit = viewport.height / (2 * size);
    v.viewport = viewport;
    return v;
}

}  // namespace kb
