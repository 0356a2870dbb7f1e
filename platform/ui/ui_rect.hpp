// UI rectangles: where an element sits inside its parent's rectangle, in canvas units (y up,
// origin at the canvas's bottom-left corner).
#pragma once

#include "platform/host/host.hpp"

namespace kb {

struct UiBox {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// A 2D affine map p' = (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False (and identity) when the map squashes everything onto a line.
    bool Inverse(Affine& out) const;
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine RotateScale(float degrees, Vec2 scale);
};

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // The pivot's offset from the anchors' reference point, canvas units.
    Vec2 anchoredPosition;
    // Size beyond the anchors' span (the whole size when both anchors coincide).
    Vec2 sizeDelta{100, 100};
    // A backdrop (a cover, a dim): the element is laid out in the safe area like any other, but
    // each of its edges that lies on the safe area's edge is drawn out to the window's, so that
    // it fills the bands a device keeps at its edges. Its children stay in its own box.
    bool reachesScreenEdges = false;

    // This rectangle inside a parent rectangle (node scale and rotation not applied).
    UiBox RectIn(const UiBox& parent) const;
    // This rectangle on its canvas now, or an empty box when no canvas is above it.
    UiBox Rect() const;

    // A move meant to be seen as motion (the off-screen marker easing along the top): drawn
    // between the position before and after the logic frame that made it, as a node's pose is
    // (Node::DrawnPose). Plain writes of anchoredPosition are drawn where they are.
    void GlideTo(Vec2 position);
    // Where the rectangle is drawn now; inside a logic frame, where it is.
    Vec2 DrawnAnchoredPosition() const;

    // Anchors at both corners of the parent, no margins.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

private:
    struct Glide {
        Vec2 from, to;
        uint64_t frame = 0;
        const Host* host = nullptr;
    };
    Glide glide_;
};

// The box of any node under a canvas (a node without a UiRect fills its parent), or an empty box.
UiBox CanvasBoxOf(const Node& node);

}  // namespace kb
