// Drawing only: the interface's scale; a replay presses by frame, never by place. The C library's
// maths may be used (scripts/check-maths).
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/press_dispatcher.hpp"

namespace kb {

void Canvas::OnAttached() {
    PressDispatcher::Of(GetHost());
}

IntSize Canvas::ScreenSize() const {
    if (const auto* r = GetHost().FindService<Renderer>()) {
        IntSize s = r->OutputSize();
        // Without a renderer, or while its output is empty, the reference resolution stands in.
        if (s.width > 0 && s.height > 0) return s;
    }
    return {static_cast<int>(referenceResolution.x), static_cast<int>(referenceResolution.y)};
}

float Canvas::ScaleFor(IntSize screen) const {
    if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1;
    float lw = std::log2(screen.width / referenceResolution.x);
    float lh = std::log2(screen.height / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms weighs doubling and halving equally: a screen twice as wide and half
    // as high as the reference gives 1 and -1, so at a match of 0.5 the scale is 2^0 = 1. A match
    // of 0 follows the width, 1 the height.
    return std::exp2(lw + (lh - lw) * m);
}

UiBox Canvas::ScreenRectFor(IntSize screen) const {
    float s = ScaleFor(screen);
    return {{0, 0}, {screen.width / s, screen.height / s}};
}

UiBox Canvas::RectFor(IntSize screen) const {
    UiBox box = ScreenRectFor(screen);
    const auto* r = GetHost().FindService<Renderer>();
    if (!r || !(r->OutputSize() == screen)) return box;
    const Insets in = r->ViewInsets();
    if (!in.Any()) return box;
    const float s = ScaleFor(screen);
    box.min = box.min + Vec2{in.left / s, in.bottom / s};
    box.max = box.max - Vec2{in.right / s, in.top / s};
    return box;
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixels) const {
    IntSize screen = ScreenSize();
    float s = ScaleFor(screen);
    // Undoes the canvas's own mapping in Walk, including its flip: at height 1000 and scale 2,
    // pixel row 200 is (1000 - 200) / 2 = 400 units up.
    return {pixels.x / s, (screen.height - pixels.y) / s};
}

namespace {

// The safe area and the whole window, in canvas units.
struct Edges {
    UiBox safe, screen;
};

// A backdrop's box with each edge that lies on the safe area's edge, or beyond it, carried out
// by the inset there: it fills the band to the window's edge as it would without insets.
UiBox ReachScreenEdges(UiBox box, const Edges& e) {
    constexpr float kOn = 0.5f;  // canvas units: on the edge
    if (box.min.x <= e.safe.min.x + kOn) box.min.x -= e.safe.min.x - e.screen.min.x;
    if (box.min.y <= e.safe.min.y + kOn) box.min.y -= e.safe.min.y - e.screen.min.y;
    if (box.max.x >= e.safe.max.x - kOn) box.max.x += e.screen.max.x - e.safe.max.x;
    if (box.max.y >= e.safe.max.y - kOn) box.max.y += e.screen.max.y - e.safe.max.y;
    return box;
}

void WalkNode(const Node& node, const UiBox& parentBox, const Affine& parentMap, Color parentTint,
              const Edges& edges, const std::function<void(const Canvas::Visit&)>& fn) {
    GameObject& obj = node.Object();
    if (!obj.ActiveInHierarchy()) return;
    const UiRect* r = obj.Get<UiRect>();
    UiBox box = r ? r->RectIn(parentBox) : parentBox;
    // The node's own position moves the element and everything below it (in canvas units):
    // this is what an animation's position track slides.
    Vec2 shift = node.LocalPosition().xy();
    box.min = box.min + shift;
    box.max = box.max + shift;
    Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
    Vec2 at{box.min.x + box.Size().x * pivot.x, box.min.y + box.Size().y * pivot.y};
    Vec3 s = node.LocalScale();
    float press = 1;
    Color tint = parentTint;
    if (const Button* b = obj.Get<Button>()) {
        press = b->VisualScale();
        if (!b->interactable) tint = tint * b->disabledTint;
    }
    // Scale and rotation turn the element (and everything below it) about its pivot.
    Affine map = parentMap * Affine::Translate(at) *
                 Affine::RotateScale(node.LocalRotation(), {s.x * press, s.y * press}) *
                 Affine::Translate(-at);
    // A backdrop draws (and catches presses) out to the window's edges; what it holds is laid
    // out in its own box.
    fn({&obj, r && r->reachesScreenEdges ? ReachScreenEdges(box, edges) : box, map, tint,
        edges.safe});
    for (const Node* child : node.Children())
        WalkNode(*child, box, map, tint, edges, fn);
}

}  // namespace

void Canvas::Walk(IntSize viewport, const std::function<void(const Visit&)>& fn) const {
    if (!Object().ActiveInHierarchy()) return;
    float s = ScaleFor(viewport);
    const Edges edges{RectFor(viewport), ScreenRectFor(viewport)};
    // Canvas units (y up) to window pixels (y down).
    Affine toPixels{s, 0, 0, -s, 0, static_cast<float>(viewport.height)};
    fn({&Object(), edges.screen, toPixels, Color{}, edges.safe});
    for (const Node* child : GetNode().Children())
        WalkNode(*child, edges.safe, toPixels, Color{}, edges, fn);
}

UiBox Canvas::TouchArea(const Visit& v) {
    UiBox box = v.rect;
    const Button* b = v.object->Get<Button>();
    if (!b) return box;
    const Vec2 size = box.Size(), centre = (box.min + box.max) * 0.5f;
    const Vec2 half{std::max(size.x, b->minTouchSize.x) * 0.5f,
                    std::max(size.y, b->minTouchSize.y) * 0.5f};
    UiBox area{centre - half, centre + half};
    // Along each axis: slid back inside the safe area where it grew out of it, then cut to it,
    // but never inside the box. A picture that itself passes the safe area's edge (one slid
    // away) grows no further out than it on that side, and is not slid.
    auto fit = [](float& lo, float& hi, float boxLo, float boxHi, float safeLo, float safeHi) {
        if (boxLo < safeLo || boxHi > safeHi) {
            lo = std::max(lo, std::min(safeLo, boxLo));
            hi = std::min(hi, std::max(safeHi, boxHi));
            return;
        }
        if (lo < safeLo) {
            hi += safeLo - lo;
            lo = safeLo;
        } else if (hi > safeHi) {
            lo -= hi - safeHi;
            hi = safeHi;
        }
        lo = std::min(std::max(lo, safeLo), boxLo);
        hi = std::max(std::min(hi, safeHi), boxHi);
    };
    fit(area.min.x, area.max.x, box.min.x, box.max.x, v.safe.min.x, v.safe.max.x);
    fit(area.min.y, area.max.y, box.min.y, box.max.y, v.safe.min.y, v.safe.max.y);
    return area;
}

void Canvas::DrawScreen(DrawList& list, IntSize viewport) const {
    float s = ScaleFor(viewport);
    Walk(viewport, [&](const Visit& v) {
        for (const auto& c : v.object->Components()) {
            if (auto* g = ComponentAs<const UiGraphic>(c.get()))
                g->DrawUi({&list, v.rect, v.toPixels, v.tint, s});
        }
    });
}

Canvas::PointerHit Canvas::RaycastPointer(Host& host, Vec2 pixels) {
    std::vector<const Canvas*> canvases;
    for (const auto& obj : host.Objects()) {
        if (!obj->ActiveInHierarchy()) continue;
        if (const Canvas* c = obj->Get<Canvas>()) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortingOrder > b->sortingOrder; });
    PointerHit out;
    for (const Canvas* canvas : canvases) {
        // Within a canvas the last element drawn is the one on top.
        GameObject* hit = nullptr;
        GameObject* overlay = nullptr;
        size_t order = 0, hitOrder = 0, overlayOrder = 0;
        canvas->Walk(canvas->ScreenSize(), [&](const Visit& v) {
            ++order;
            bool target = false, captures = false;
            for (const auto& c : v.object->Components())
                if (auto* g = ComponentAs<const UiGraphic>(c.get()); g && g->raycastTarget) {
                    target = true;
                    captures = captures || g->capturesPointer;
                }
            if (!target) return;
            if (captures) {
                overlay = v.object;
                overlayOrder = order;
            }
            Affine inv;
            if (!v.toPixels.Inverse(inv)) return;
            // A button takes presses over its whole touch area, which may pass its picture.
            if (TouchArea(v).Contains(inv.Apply(pixels))) {
                hit = v.object;
                hitOrder = order;
            }
        });
        if (!out.target) {
            if (overlay && overlayOrder > hitOrder)
                out.target = overlay;
            else if (hit)
                out.target = hit;
        }
        if (overlay) {
            // Nothing beneath the topmost overlay matters.
            out.overlay = overlay;
            break;
        }
    }
    return out;
}

std::optional<Vec2> Canvas::ScreenCentreOf(const GameObject& element) {
    if (!element.ActiveInHierarchy()) return std::nullopt;
    const Canvas* canvas = nullptr;
    // Starts at the element itself and takes the nearest canvas upwards.
    for (const Node* n = &element.GetNode(); n && !canvas; n = n->Parent())
        canvas = n->Object().Get<Canvas>();
    if (!canvas) return std::nullopt;
    std::optional<Vec2> at;
    // The box and transform depend on every ancestor, so the whole canvas is walked to find one
    // element.
    canvas->Walk(canvas->ScreenSize(), [&](const Visit& v) {
        if (v.object == &element) at = v.toPixels.Apply((v.rect.min + v.rect.max) * 0.5f);
    });
    // Still empty if the walk never reached the element.
    return at;
}

}  // namespace kb
