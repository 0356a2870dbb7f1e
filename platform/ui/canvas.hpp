// A UI canvas: the root of a tree of UI elements, laid out on a 1920×1080 reference canvas scaled
// to the window, drawn over the world in hierarchy order.
#pragma once

#include <functional>
#include <optional>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kb {

class Canvas : public Component, public ScreenDrawable {
public:
    Vec2 referenceResolution{1920, 1080};
    // 0 scales with the width, 1 with the height, between: a blend (in log space), as mobile
    // canvases do so that both orientations of a phone stay usable.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // The window size it lays out for: the renderer's output, or the reference size without one.
    IntSize ScreenSize() const;
    // Window pixels per canvas unit for a window size. The whole window's, insets or not: a
    // button is as large under a finger whatever the device keeps at its edges.
    float ScaleFor(IntSize screen) const;
    float Scale() const { return ScaleFor(ScreenSize()); }
    // The whole window in canvas units: (0, 0) to the window size over the scale.
    UiBox ScreenRect() const { return ScreenRectFor(ScreenSize()); }
    UiBox ScreenRectFor(IntSize screen) const;
    // The safe area, where every element is laid out: the whole window less the device's insets
    // (Renderer::ViewInsets). Only elements that reach the screen's edges (UiRect, backdrops)
    // draw beyond it.
    UiBox Rect() const { return RectFor(ScreenSize()); }
    UiBox RectFor(IntSize screen) const;
    // Window pixels (y down) to canvas units (y up).
    Vec2 ScreenToCanvas(Vec2 pixels) const;

    // A canvas brings the press dispatcher that hands its elements their presses.
    void OnAttached() override;

    int LayerOrder() const override { return sortingOrder; }
    void DrawScreen(DrawList& list, IntSize viewport) const override;

    // One element of the tree in drawing order, with its box and its map to window pixels.
    struct Visit {
        GameObject* object;
        UiBox rect;
        Affine toPixels;
        Color tint;
        UiBox safe;  // the canvas's safe area (Rect), canvas units
    };
    // Where a button takes presses, in canvas units: its box, grown about its centre to the
    // button's smallest touch size where the box is smaller, and slid (then cut) off the bands
    // of the insets and the window's edges, never smaller than the box itself.
    static UiBox TouchArea(const Visit& v);
    // Every active element below the canvas, parents before children, siblings in order.
    void Walk(IntSize viewport, const std::function<void(const Visit&)>& fn) const;

    // What a press at a window pixel meets, across every active canvas (higher sorting order
    // first, then the last drawn): one walk of the UI trees.
    struct PointerHit {
        // What gets the press: the topmost raycast target under the pixel, or the topmost
        // overlay when that is drawn above it (an overlay captures presses wherever they land).
        GameObject* target = nullptr;
        // The topmost overlay that is up, wherever it is, or nullptr.
        GameObject* overlay = nullptr;
    };
    static PointerHit RaycastPointer(Host& host, Vec2 pixels);
    // RaycastPointer's target.
    static GameObject* RaycastTopmost(Host& host, Vec2 pixels) {
        return RaycastPointer(host, pixels).target;
    }
    // Where an active element's centre is drawn, in window pixels (y down), or nothing when it is
    // not on an active canvas. A bot or a test taps here as a player's finger would.
    static std::optional<Vec2> ScreenCentreOf(const GameObject& element);
};

}  // namespace kb
