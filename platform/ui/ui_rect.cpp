// Drawing only: the interface's layout; a replay presses by frame, never by place. The C library's
// maths may be used (scripts/check-maths).
#include "platform/ui/ui_rect.hpp"

#include <cmath>

#include "platform/ui/canvas.hpp"

namespace kb {

bool Affine::Inverse(Affine& out) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        out = {};
        return false;
    }
    float id = 1.0f / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // The translation is undone through the inverted matrix, so these two lines need out.a to
    // out.d set first.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Affine Affine::RotateScale(float degrees, Vec2 s) {
    float cs = std::cos(degrees * kDegToRad), sn = std::sin(degrees * kDegToRad);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
}

void UiRect::GlideTo(Vec2 position) {
    const Host& host = GetHost();
    if (host.InLogicFrame() && glide_.frame != host.FrameCount()) {
        glide_.from = anchoredPosition;
        glide_.frame = host.FrameCount();
    } else if (!host.InLogicFrame()) {
        glide_.frame = 0;
    }
    glide_.host = &host;
    glide_.to = position;
    anchoredPosition = position;
}

Vec2 UiRect::DrawnAnchoredPosition() const {
    const Host* host = glide_.host;
    if (!host || host->InLogicFrame() || glide_.frame != host->FrameCount() ||
        !(anchoredPosition == glide_.to) || host->DrawFraction() >= 1)
        return anchoredPosition;
    return glide_.from + (glide_.to - glide_.from) * host->DrawFraction();
}

UiBox UiRect::RectIn(const UiBox& parent) const {
    Vec2 ps = parent.Size();
    Vec2 lo{parent.min.x + ps.x * anchorMin.x, parent.min.y + ps.y * anchorMin.y};
    Vec2 hi{parent.min.x + ps.x * anchorMax.x, parent.min.y + ps.y * anchorMax.y};
    Vec2 size = hi - lo + sizeDelta;
    const Vec2 shift = DrawnAnchoredPosition();
    Vec2 at{lo.x + (hi.x - lo.x) * pivot.x + shift.x, lo.y + (hi.y - lo.y) * pivot.y + shift.y};
    Vec2 min{at.x - size.x * pivot.x, at.y - size.y * pivot.y};
    return {min, min + size};
}

UiBox UiRect::Rect() const {
    return CanvasBoxOf(GetNode());
}

namespace {

// The box of `node` laid out from the canvas above it down; false when no canvas is above it.
bool BoxFromCanvas(const Node& node, UiBox& box) {
    if (const Canvas* canvas = node.Object().Get<Canvas>()) {
        box = canvas->Rect();
        return true;
    }
    const Node* parent = node.Parent();
    if (!parent || !BoxFromCanvas(*parent, box)) return false;
    if (const auto* r = node.Object().Get<UiRect>()) box = r->RectIn(box);
    // As the canvas lays it out: the node's own position moves it (see Canvas::Walk).
    Vec2 shift = node.LocalPosition().xy();
    box.min = box.min + shift;
    box.max = box.max + shift;
    return true;
}

}  // namespace

UiBox CanvasBoxOf(const Node& node) {
    UiBox box;
    return BoxFromCanvas(node, box) ? box : UiBox{};
}

}  // namespace kb
