/*
 * Keeps a host's cameras in one set and converts points between world, viewport and window
 * coordinates. A camera joins the set when attached, creating it if needed, and leaves on
 * destruction; Main searches it in order. BeginFrame and EndLogicFrame record the size around a
 * logic frame, and DrawnSize blends the two for drawing, while the point conversions use the
 * current size and pose.
 */
#include "platform/render/camera.hpp"

#include <algorithm>

#include "platform/render/renderer.hpp"

namespace kb {

namespace {
constexpr IntSize kDefaultViewport{1920, 1080};
}

void CameraSet::Add(Camera& cam) {
    // In creation order of their objects (attached later to an older object, it goes before
    // the cameras of younger ones), as a walk over the scene would meet them.
    auto later = [](uint64_t index, const Camera* c) {
        return index < c->Object().CreationIndex();
    };
    // The list must stay sorted by creation index, since Main returns the first match; an equal
    // index goes in after those already there.
    cameras_.insert(
        std::upper_bound(cameras_.begin(), cameras_.end(), cam.Object().CreationIndex(), later),
        &cam);
}

void CameraSet::Remove(Camera& cam) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &cam), cameras_.end());
}

void CameraSet::BeginFrame(Host& host) {
    for (Camera* c : cameras_) {
        c->sizeFrom_ = c->orthographicSize;
        c->fromFrame_ = host.FrameCount();
    }
}

void CameraSet::EndLogicFrame(Host& host) {
    for (Camera* c : cameras_) {
        // A camera added after BeginFrame has no starting size for this frame; skipping it leaves
        // sizeFrame_ behind, so DrawnSize gives the current size.
        if (c->fromFrame_ != host.FrameCount()) continue;
        c->sizeTo_ = c->orthographicSize;
        c->sizeFrame_ = host.FrameCount();
    }
}

Camera::~Camera() {
    if (auto* set = GetHost().FindService<CameraSet>()) set->Remove(*this);
}

void Camera::OnAttached() {
    Host& host = GetHost();
    CameraSet* set = host.FindService<CameraSet>();
    if (!set) set = &host.AddService<CameraSet>();
    set->Add(*this);
}

Camera* Camera::Main(Host& host) {
    const CameraSet* set = host.FindService<CameraSet>();
    if (!set) return nullptr;
    for (Camera* cam : set->Cameras())
        if (cam->main && cam->Object().ActiveInHierarchy()) return cam;
    return nullptr;
}

IntSize Camera::ViewportPixels() const {
    if (const auto* r = GetHost().FindService<Renderer>()) {
        IntSize s = r->OutputSize();
        // An output with a zero side is refused, as Aspect divides by the height.
        if (s.width > 0 && s.height > 0) return s;
    }
    return kDefaultViewport;
}

float Camera::Aspect() const {
    const CameraSet* set = GetHost().FindService<CameraSet>();
    IntSize s = set && set->AspectSize() ? *set->AspectSize() : ViewportPixels();
    return static_cast<float>(s.width) / static_cast<float>(s.height);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Node& n = GetNode();
    Vec3 c = n.Position();
    // Turning back by the camera's rotation gives the offset along its own axes. With size 5 the
    // view is 10 units high, so a point 5 above the centre gets y = 5 / 10 + 0.5 = 1.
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
    // Minus the camera's z cancels the z that ViewportToWorld adds, and 1 - y turns y-down pixels
    // into y-up viewport units.
    Vec3 w =
        ViewportToWorld({pixels.x / s.width, 1.0f - pixels.y / s.height, -GetNode().Position().z});
    return {w.x, w.y, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    return View(ViewportPixels()).ToPixels(world.xy());
}

namespace {
WorldView ViewAt(Vec2 position, float rotation, float size, IntSize viewport) {
    WorldView v;
    v.cameraPosition = position;
    v.cameraRotation = rotation;
    // Keeps the division finite for a zero or negative size. At 1080 pixels high, size 5 gives
    // 1080 / 10 = 108 pixels per unit.
    size = size > 1e-6f ? size : 1e-6f;
    v.pixelsPerUnit = viewport.height / (2 * size);
    v.viewport = viewport;
    return v;
}
}  // namespace

WorldView Camera::View(IntSize viewport) const {
    return ViewAt(GetNode().Position().xy(), GetNode().Rotation(), orthographicSize, viewport);
}

float Camera::DrawnSize() const {
    const Host& host = GetHost();
    // Zoomed by the last logic frame and by nothing since: between the sizes before and after it.
    if (sizeFrame_ != host.FrameCount() || host.InLogicFrame() || orthographicSize != sizeTo_ ||
        host.DrawFraction() >= 1)
        return orthographicSize;
    // Going from 5 to 6, a draw fraction of 0.25 gives 5.25.
    return sizeFrom_ + (sizeTo_ - sizeFrom_) * host.DrawFraction();
}

WorldView Camera::DrawnView(IntSize viewport) const {
    Pose p = GetNode().DrawnPose();
    return ViewAt(p.position.xy(), p.rotation, DrawnSize(), viewport);
}

}  // namespace kb
