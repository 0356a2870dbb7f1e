// The orthographic camera: the world seen around its node's position.
#pragma once

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

class Camera : public Component {
public:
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
};

}  // namespace kb
