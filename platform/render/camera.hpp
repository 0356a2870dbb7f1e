// The orthographic camera: the world seen around its node's position.
#pragma once

#include <optional>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

class Camera : public Component {
public:
    ~Camera() override;

    // Half the view's height in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor = Color::Rgb(0x314d79);
    // The host's main camera: the one the world is drawn through.
    bool main = false;

    // The first active main camera, in creation order, or nullptr.
    static Camera* Main(Host& host);

    // Viewport width / height, from the renderer's output (16:9 when nothing draws).
    float Aspect() const;
    IntSize ViewportPixels() const;

    // x, y in 0..1 (0 = left, bottom); z is the distance in front of the camera.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorld(Vec3 viewport) const;
    // Window pixels (y down from the top-left corner) to the world plane z = 0.
    Vec3 ScreenToWorld(Vec2 pixels) const;
    Vec2 WorldToScreen(Vec3 world) const;

    // How the world maps onto a viewport of the given size.
    WorldView View(IntSize viewport) const;
    // The same at the camera's drawn pose and size: between the last two logic frames when the
    // last one moved or zoomed it (see Node::DrawnPose). Only drawing uses it.
    WorldView DrawnView(IntSize viewport) const;
    float DrawnSize() const;

    void OnAttached() override;

private:
    friend class CameraSet;
    // The size before and after the logic frame `sizeFrame_` (`fromFrame_`: the frame whose
    // starting size is kept; a camera made during a frame has none).
    float sizeFrom_ = 0, sizeTo_ = 0;
    uint64_t fromFrame_ = 0, sizeFrame_ = 0;
};

// Every camera of a host, in creation order, so that finding the main one does not walk the whole
// scene; it also notes each step's zoom for drawing. Added to the host by its first camera.
class CameraSet : public HostService {
public:
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    void BeginFrame(Host& host) override;
    void EndLogicFrame(Host& host) override;

    // The viewport shape the cameras' aspect follows instead of the renderer's, while set. A
    // replayed run keeps the view its recording had (where the left edge ends the run), whatever
    // window it is watched in; only the aspect is kept, drawing still fills the window.
    void SetAspectSize(std::optional<IntSize> size) { aspectSize_ = size; }
    std::optional<IntSize> AspectSize() const { return aspectSize_; }

private:
    friend class Camera;
    void Add(Camera& cam);
    void Remove(Camera& cam);
    std::vector<Camera*> cameras_;
    std::optional<IntSize> aspectSize_;
};

}  // namespace kb
