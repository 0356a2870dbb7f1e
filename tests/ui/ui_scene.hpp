// A headless host with a canvas, and builders for small UI trees.
#pragma once

#include <string>

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/render/headless_scene.hpp"

namespace kbtest {

// Gives a test a headless scene with a camera and one canvas, on which elements are placed by
// anchor, position and size. Box builds on Element, which hangs the new object under the canvas
// unless a parent is passed. ToPixels then tells where a canvas point lands in the window, using
// the canvas's scale and screen height at the time of the call.
class UiScene : public HeadlessScene {
public:
    explicit UiScene(int width = 480, int height = 270) : HeadlessScene(width, height) {
        AddCamera(5);
        canvas_ = &Host().Create("Canvas").Add<kb::Canvas>();
    }

    kb::Canvas& Canvas() { return *canvas_; }

    kb::GameObject& Element(const std::string& name, kb::Vec2 anchor, kb::Vec2 position,
                            kb::Vec2 size, kb::GameObject* parent = nullptr) {
        kb::GameObject& o = Host().Create(name, parent ? &parent->GetNode() : &canvas_->GetNode());
        auto& r = o.Add<kb::UiRect>();
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return o;
    }

    kb::Image& Box(const std::string& name, kb::Vec2 anchor, kb::Vec2 position, kb::Vec2 size,
                   kb::Color c, kb::GameObject* parent = nullptr) {
        auto& img = Element(name, anchor, position, size, parent).Add<kb::Image>();
        img.color = c;
        return img;
    }

    // Canvas units to window pixels at this canvas's scale (y up to y down).
    kb::Vec2 ToPixels(kb::Vec2 canvasPoint) const {
        // With a scale of 0.5 and a screen 270 pixels high, canvas point (100, 40) lands at pixel
        // (50, 250).
        float s = canvas_->Scale();
        kb::IntSize screen = canvas_->ScreenSize();
        return {canvasPoint.x * s, screen.height - canvasPoint.y * s};
    }

private:
    kb::Canvas* canvas_;
};

}  // namespace kbtest
