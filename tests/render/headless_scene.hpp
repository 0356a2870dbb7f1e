// A host with a software renderer and helpers to build and read back small scenes.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kbtest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb ToRgb(kb::Color c) {
    auto b = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b)};
}

// True when two colours differ by at most `tolerance` per channel (blending rounds).
inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline kb::Sprite Square(kb::Color c, float half = 0.5f) {
    return kb::MakeSprite("square",
                          {{{{-half, -half}, {half, -half}, {half, half}, {-half, half}}, c}});
}

class HeadlessScene {
public:
    explicit HeadlessScene(int width = 320, int height = 180)
        : renderer_(&kb::AddRenderer(host_, {width, height, true, "test"})) {}

    kb::Host& Host() { return host_; }
    kb::Renderer& Renderer() { return *renderer_; }

    kb::Camera& AddCamera(float size, kb::Vec3 at = {0, 0, -10},
                          kb::Color background = kb::Color::Rgb(0x000000)) {
        kb::GameObject& o = host_.Create("Main Camera");
        o.GetNode().SetPosition(at);
        auto& cam = o.Add<kb::Camera>();
        cam.main = true;
        cam.orthographicSize = size;
        cam.backgroundColor = background;
        return cam;
    }

    kb::SpriteRenderer& AddSprite(const std::string& name, kb::Sprite sprite, kb::Vec3 at,
                                  int order = 0) {
        kb::GameObject& o = host_.Create(name);
        o.GetNode().SetPosition(at);
        auto& sr = o.Add<kb::SpriteRenderer>();
        sr.sprite = std::move(sprite);
        sr.sortingOrder = order;
        return sr;
    }

    // Renders the current scene and keeps the picture for Pixel().
    const kb::Bitmap& Capture() {
        frame_ = renderer_->Capture();
        return frame_;
    }
    Rgb Pixel(int x, int y) const {
        const uint8_t* p = frame_.At(x, y);
        return {p[0], p[1], p[2]};
    }
    Rgb PixelAt(kb::Vec2 pixels) const {
        return Pixel(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    }
    // Pixels of the last capture that are within tolerance of a colour.
    size_t CountColour(Rgb c, int tolerance = 3) const {
        size_t n = 0;
        for (int y = 0; y < frame_.height; ++y)
            for (int x = 0; x < frame_.width; ++x)
                if (Near(Pixel(x, y), c, tolerance)) ++n;
        return n;
    }

private:
    kb::Host host_;
    kb::Renderer* renderer_;
    kb::Bitmap frame_;
};

}  // namespace kbtest
