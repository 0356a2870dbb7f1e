// The orthographic camera: the world seen around its node's position.
#pragma once

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

// Wider windows see more world to the sides. With a narrowest aspect set, a window narrower than it
// (a desktop window made tall) shows the world in a band of that aspect across its middle, between
// plain bars, rather than more world above and below than the scene was laid out for. The camera
// draws those bars itself, over the world and under the interface.
class Camera : public Component, public WorldDrawable {
public:
    // Half the view's height in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor = Color::Rgb(0x314d79);
    // The host's main camera: the one the world is drawn through.
    bool main = false;

    // The first active main camera, in creation order, or nullptr.
    static Camera* Main(Host& host);

    // Narrowest width / height the world is shown at; 0 fills any window.
    float narrowestAspect = 0;
    Color barColor{0, 0, 0, 1};

    // The world's width / height: the renderer's output's (16:9 when nothing draws), but never
    // narrower than narrowestAspect.
    float Aspect() const;
    IntSize ViewportPixels() const;
    // Where the world lands in a window of this size, in pixels (y down): the whole window, or
    // the band of one narrower than narrowestAspect.
    struct PixelRect {
        float x = 0, y = 0, width = 0, height = 0;
    };
    PixelRect WorldRect(IntSize viewport) const;

    // x, y in 0..1 (0 = left, bottom); z is the distance in front of the camera.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorld(Vec3 viewport) const;
    // Window pixels (y down from the top-left corner) to the world plane z = 0.
    Vec3 ScreenToWorld(Vec2 pixels) const;
    Vec2 WorldToScreen(Vec3 world) const;

    // How the world maps onto a viewport of the given size.
    WorldView View(IntSize viewport) const;

    // The letterbox bars.
    int SortingOrder() const override { return 1 << 30; }
    bool Visible() const override;
    float SortDepth() const override { return 0; }
    void DrawWorld(DrawList& list, const WorldView& view) const override;
};

}  // namespace kb
