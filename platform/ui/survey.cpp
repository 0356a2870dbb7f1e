/*
 * Measures the interface as it stands on the screen, then turns the measurements into lines that
 * name what breaks a limit. SurveyScreen walks the active canvases, carries each box from canvas
 * units through view pixels into window units, and fills a Survey. SurveyFaults works from that
 * Survey and the limits without asking the host again. It does follow the buttons' object pointers
 * up the node tree, so the surveyed objects must still be alive when it runs.
 */
#include "platform/ui/survey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/text.hpp"

namespace kb {

namespace {

// Climbs from the parent, putting each name in front, and stops after the nearest canvas above, so
// a button in a panel reads like "Canvas/Panel/Button".
std::string PathOf(const GameObject& obj) {
    std::string path = obj.Name();
    for (const Node* n = obj.GetNode().Parent(); n; n = n->Parent()) {
        path = n->Object().Name() + "/" + path;
        if (n->Object().Get<Canvas>()) break;
    }
    return path;
}

// True when `lower` is an ancestor of `upper`. The climb starts at the parent, so an object is not
// above itself, and a null `upper` gives false.
bool Above(const GameObject* upper, const GameObject& lower) {
    for (const Node* n = upper ? upper->GetNode().Parent() : nullptr; n; n = n->Parent())
        if (&n->Object() == &lower) return true;
    return false;
}

// The button a press on `hit` goes to, as the press dispatcher decides it.
const Button* ButtonAt(const GameObject* hit) {
    // The climb starts at the hit object itself, so a press on a picture or label inside a button
    // still finds that button, and the nearest one wins when buttons are nested.
    for (const Node* n = hit ? &hit->GetNode() : nullptr; n; n = n->Parent())
        if (const Button* b = n->Object().Get<Button>()) return b;
    return nullptr;
}

bool Inside(const WindowBox& b, const WindowBox& in) {
    constexpr float kSlack = 0.5f;  // window units: rounding, not a fault
    return b.left >= in.left - kSlack && b.top >= in.top - kSlack && b.right <= in.right + kSlack &&
           b.bottom <= in.bottom + kSlack;
}

std::string Describe(const WindowBox& b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.1f,%.1f .. %.1f,%.1f]", b.left, b.top, b.right, b.bottom);
    return buf;
}

}  // namespace

Survey SurveyScreen(Host& host) {
    Survey out;
    const Renderer* r = host.FindService<Renderer>();
    // Without a renderer the survey has no buttons and no texts, and SurveyFaults then returns an
    // empty list.
    if (!r) return out;
    const IntSize view = r->OutputSize();
    const float vw = static_cast<float>(view.width), vh = static_cast<float>(view.height);
    out.window = r->WindowSize();
    out.bands = r->WindowInsets();
    const Insets in = r->ViewInsets();
    const Vec2 a = r->ViewToWindow({in.left, in.top});
    const Vec2 b = r->ViewToWindow({vw - in.right, vh - in.bottom});
    out.safe = {a.x, a.y, b.x, b.y};
    const Vec2 origin = r->ViewToWindow({0, 0});
    // Window units per view pixel: a view 1200 pixels wide over 400 window units gives 1/3.
    // Subtracting the origin keeps an offset of the view in the window out of the ratio.
    const float unit = view.width > 0 ? (r->ViewToWindow({vw, 0}).x - origin.x) / vw : 1.0f;

    // A box in canvas units, through its map, as window units.
    auto toWindow = [&](const UiBox& box, const Affine& map) {
        // Starts inside out so that the first corner replaces all four edges. All four corners are
        // mapped because a map may rotate the box, and canvas y runs up while window y runs down;
        // the result is the upright box around them.
        WindowBox w{1e30f, 1e30f, -1e30f, -1e30f};
        for (Vec2 p : {box.min, box.max, Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}}) {
            const Vec2 q = r->ViewToWindow(map.Apply(p));
            w.left = std::min(w.left, q.x);
            w.top = std::min(w.top, q.y);
            w.right = std::max(w.right, q.x);
            w.bottom = std::max(w.bottom, q.y);
        }
        return w;
    };
    for (const auto& obj : host.Objects()) {
        const Canvas* canvas = obj->ActiveInHierarchy() ? obj->Get<Canvas>() : nullptr;
        if (!canvas) continue;
        const float scale = canvas->ScaleFor(view);
        canvas->Walk(view, [&](const Canvas::Visit& v) {
            const Button* button = v.object->Get<Button>();
            bool target = false;
            // The button's own object must carry a graphic that takes presses. A Text turns
            // raycastTarget off when constructed, so a plain label does not count.
            for (const auto& c : v.object->Components())
                if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->raycastTarget)
                    target = true;
            const WindowBox window{0, 0, out.window.x, out.window.y};
            if (button && target) {
                // The return below also skips a text on the same object, not only the button.
                const WindowBox picture = toWindow(v.rect, v.toPixels);
                // Out of the window (a panel slid away): no finger reaches it.
                if (!picture.Overlaps(window)) return;
                const Vec2 centre = r->WindowToView(
                    {(picture.left + picture.right) * 0.5f, (picture.top + picture.bottom) * 0.5f});
                // Only what a press can reach: nothing drawn over it takes the press first.
                if (ButtonAt(Canvas::RaycastTopmost(host, centre)) == button)
                    out.buttons.push_back({PathOf(*v.object), picture,
                                           toWindow(Canvas::TouchArea(v), v.toPixels), v.object});
            }
            const Text* text = v.object->Get<Text>();
            // The two alphas multiply: a colour at 0.5 under a tint of 0.08 gives 0.04 and is left
            // out.
            if (!text || text->GetText().empty() || text->color.a * v.tint.a < 0.05f) return;
            // Window units per canvas unit here, the node's own scale and its parents' included.
            const float across =
                std::sqrt(std::fabs(v.toPixels.a * v.toPixels.d - v.toPixels.b * v.toPixels.c)) *
                unit;
            const Vec2 size = text->MeasuredSizeIn(v.rect, scale);
            const float cy = (v.rect.min.y + v.rect.max.y) * 0.5f;
            // Must place the text as Text::DrawUi does, or the glyph box leaves the letters. In a
            // rectangle from 0 to 200, a text 80 wide starts at 0, 120 or 60 for left, right or
            // centre.
            const float x0 = text->alignment == TextAlign::Left ? v.rect.min.x
                             : text->alignment == TextAlign::Right
                                 ? v.rect.max.x - size.x
                                 : (v.rect.min.x + v.rect.max.x - size.x) * 0.5f;
            const UiBox glyphs{{x0, cy - size.y * 0.5f}, {x0 + size.x, cy + size.y * 0.5f}};
            out.texts.push_back({PathOf(*v.object) + " \"" + text->GetText() + "\"",
                                 toWindow(v.rect, v.toPixels), toWindow(glyphs, v.toPixels),
                                 text->FontSizeIn(v.rect, scale) * across});
        });
    }
    return out;
}

// Lists the faults of single buttons first, then of pairs of buttons, then of texts; an empty
// result means nothing broke a limit.
std::vector<std::string> SurveyFaults(const Survey& s, const SurveyLimits& limits) {
    std::vector<std::string> faults;
    const WindowBox window{0, 0, s.window.x, s.window.y};
    // Slid out of the window on purpose (a panel that is not showing): not met.
    auto shown = [&](const WindowBox& b) { return b.Overlaps(window); };
    char buf[64];
    for (const SurveyedButton& b : s.buttons) {
        if (!shown(b.picture)) continue;
        // The touch area is tested only when the picture is clear of the bands, so a button gets
        // at most one line about them.
        if (!Inside(b.picture, s.safe))
            faults.push_back(b.name + " " + Describe(b.picture) + " reaches into the bands " +
                             Describe(s.safe));
        else if (!Inside(b.touch, s.safe))
            faults.push_back(b.name + "'s touch area " + Describe(b.touch) +
                             " reaches into the bands");
        // The 0.05 matches the one decimal printed: with a limit of 44, a side of 43.96 passes and
        // one of 43.9 is reported. Either side being short is enough.
        if (limits.minTouch > 0 && (b.touch.Width() < limits.minTouch - 0.05f ||
                                    b.touch.Height() < limits.minTouch - 0.05f)) {
            std::snprintf(buf, sizeof buf, " %.1f x %.1f", b.touch.Width(), b.touch.Height());
            faults.push_back(b.name + "'s touch area is" + buf);
        }
    }
    for (size_t i = 0; i < s.buttons.size(); ++i)
        for (size_t j = i + 1; j < s.buttons.size(); ++j) {
            const SurveyedButton &p = s.buttons[i], &q = s.buttons[j];
            // Areas that merely share an edge do not overlap. Once two do, both object pointers
            // are dereferenced, so they must be set.
            if (!p.touch.Overlaps(q.touch) || Above(p.object, *q.object) ||
                Above(q.object, *p.object))
                continue;
            faults.push_back(p.name + " " + Describe(p.touch) + " and " + q.name + " " +
                             Describe(q.touch) + ": touch areas overlap");
        }
    for (const SurveyedText& t : s.texts) {
        // SurveyScreen records texts without testing them against the window, so those outside it
        // are dropped here.
        if (!shown(t.box)) continue;
        // Tests the text's whole rectangle, not its glyphs, so a wide label box can be reported
        // although its letters are clear of the bands.
        if (!Inside(t.box, s.safe))
            faults.push_back(t.name + " " + Describe(t.box) + " reaches into the bands " +
                             Describe(s.safe));
        if (limits.minText > 0 && t.height < limits.minText - 0.05f) {
            std::snprintf(buf, sizeof buf, " %.1f", t.height);
            faults.push_back(t.name + " is drawn at" + buf);
        }
    }
    return faults;
}

}  // namespace kb
