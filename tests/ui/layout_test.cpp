/*
 * Checks where canvases and rects place things, both as numbers and as drawn pixels. A canvas
 * turns the window size into a scale and a rect in canvas units; each element's rect then follows
 * from its parent's rect, its anchors, position, size and pivot. Canvas y grows upwards while
 * pixel y grows downwards, so a point above the centre has a smaller pixel y. Drawing order comes
 * from the canvas order first and from the hierarchy within a canvas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::UiScene;

struct ScaleCase {
    int width, height;
    float scale;
};

TEST(Canvas, ScalesBetweenWidthAndHeightOfTheReference) {
    // With the default match the scale is the geometric mean of the width and height ratios: 3840
    // × 1080 gives the square root of 2 × 1, and 1080 × 1920 gives the root of 0.5625 × 1.778,
    // which is 1.
    const ScaleCase cases[] = {
        {1920, 1080, 1.0f},
        {1280, 720, 2.0f / 3.0f},
        {3840, 2160, 2.0f},
        {1080, 1920, 1.0f},             // portrait: the two ratios cancel
        {3840, 1080, std::sqrt(2.0f)},  // twice as wide
        {960, 1080, std::sqrt(0.5f)},
    };
    kb::Host host;
    auto& canvas = host.Create("c").Add<kb::Canvas>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas.ScaleFor({c.width, c.height}), c.scale, 1e-5f);
        kb::UiBox r = canvas.RectFor({c.width, c.height});
        // The canvas rect is the window divided by the scale: 3840 pixels at 1.414 are about 2715
        // units. At such sizes float error needs the looser tolerance.
        EXPECT_NEAR(r.max.x, c.width / c.scale, 1e-2f);
        EXPECT_NEAR(r.max.y, c.height / c.scale, 1e-2f);
    }
    // At 0 only the width counts, 3840 / 1920 = 2; at 1 only the height, 1080 / 1080 = 1.
    canvas.matchWidthOrHeight = 0;
    EXPECT_NEAR(canvas.ScaleFor({3840, 1080}), 2.0f, 1e-5f);
    canvas.matchWidthOrHeight = 1;
    EXPECT_NEAR(canvas.ScaleFor({3840, 1080}), 1.0f, 1e-5f);
}

// A corner badge, a centred panel with a child, and a stretched bar with margins, laid out at
// two window sizes.
TEST(UiRect, AnchorsHoldEdgesAtTwoWindowSizes) {
    // The second window has another shape, not just another size, so the canvas changes from 1920
    // × 1080 to about 2147 × 966 units and fixed positions would show.
    for (kb::IntSize size : {kb::IntSize{480, 270}, kb::IntSize{600, 270}}) {
        SCOPED_TRACE(std::to_string(size.width));
        UiScene s(size.width, size.height);
        kb::UiBox canvas = s.Canvas().Rect();
        kb::Vec2 cs = canvas.max;

        // The position places the centre, measured from the top-right corner: 60 + half of 100
        // puts the left edge 110 in, and 50 - half of 80 leaves the top edge 10 below.
        kb::GameObject& badge = s.Element("badge", {1, 1}, {-60, -50}, {100, 80});
        kb::UiBox b = badge.Get<kb::UiRect>()->Rect();
        EXPECT_NEAR(b.min.x, cs.x - 110, 1e-3f);
        EXPECT_NEAR(b.max.y, cs.y - 10, 1e-3f);

        kb::GameObject& panel = s.Element("panel", {0.5f, 0.5f}, {0, 0}, {400, 300});
        // Anchored to the panel's lower-left corner, not the canvas's: the panel's half size comes
        // off the canvas centre first, then the child's offset and half size apply.
        kb::GameObject& child = s.Element("child", {0, 0}, {20, 30}, {40, 40}, &panel);
        kb::UiBox c = child.Get<kb::UiRect>()->Rect();
        EXPECT_NEAR(c.min.x, cs.x / 2 - 200 + 20 - 20, 1e-3f);
        EXPECT_NEAR(c.min.y, cs.y / 2 - 150 + 30 - 20, 1e-3f);

        kb::GameObject& bar = s.Element("bar", {0, 1}, {0, -40}, {-100, 20});
        auto* r = bar.Get<kb::UiRect>();
        // The anchors now span the full width, so the size is added to that span: -100 leaves 50
        // free on each side.
        r->anchorMax = {1, 1};
        kb::UiBox br = r->Rect();
        EXPECT_NEAR(br.min.x, 50, 1e-3f);
        EXPECT_NEAR(br.max.x, cs.x - 50, 1e-3f);
        EXPECT_NEAR(br.Size().y, 20, 1e-3f);

        // And the drawn badge lands at the top-right of the window.
        badge.Add<kb::Image>().color = kb::Color::Rgb(0xff0000);
        s.Capture();
        kb::Vec2 mid = s.ToPixels({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
        EXPECT_EQ(s.PixelAt(mid), (kbtest::Rgb{255, 0, 0}));
        float scale = s.Canvas().Scale();
        // 8000 square units at scale 0.25 are 500 pixels; the slack there is 200, for edges that
        // fall between pixels.
        EXPECT_NEAR(static_cast<double>(s.CountColour({255, 0, 0})), 100.0 * 80.0 * scale * scale,
                    100.0 * scale * 8);
    }
}

TEST(UiRect, PivotAndObjectsWithoutRectsPassTheParentThrough) {
    UiScene s;
    kb::GameObject& e = s.Element("e", {0, 0}, {100, 100}, {50, 20});
    e.Get<kb::UiRect>()->pivot = {0, 1};  // anchoredPosition places the top-left corner
    kb::UiBox r = e.Get<kb::UiRect>()->Rect();
    // With the pivot at the top-left the rect grows right and down from (100, 100): x 100 to 150,
    // y 80 to 100.
    EXPECT_NEAR(r.min.x, 100, 1e-4f);
    EXPECT_NEAR(r.max.y, 100, 1e-4f);
    EXPECT_NEAR(r.min.y, 80, 1e-4f);

    // The group has no rect of its own, so the inner element is anchored to the top-right corner
    // of the element above it, (150, 100).
    kb::GameObject& group = s.Host().Create("group", &e.GetNode());
    kb::GameObject& inner = s.Element("inner", {1, 1}, {0, 0}, {0, 0}, &group);
    kb::UiBox i = inner.Get<kb::UiRect>()->Rect();
    EXPECT_NEAR(i.min.x, 150, 1e-4f);
    EXPECT_NEAR(i.min.y, 100, 1e-4f);

    kb::Host lone;
    kb::GameObject& orphan = lone.Create("orphan");
    EXPECT_EQ(orphan.Add<kb::UiRect>().Rect().Size(), (kb::Vec2{0, 0})) << "no canvas above";
}

TEST(UiRect, ScaleAndRotationTurnTheSubtreeAboutThePivot) {
    UiScene s(480, 270);  // scale 0.25
    kb::Image& img = s.Box("img", {0.5f, 0.5f}, {0, 0}, {800, 200}, kb::Color::Rgb(0x00ff00));
    // A positive angle turns counter-clockwise, so the bar's right end goes to the top.
    img.GetNode().SetLocalRotation(90);  // now 200 wide, 800 tall (50 × 200 pixels)
    kb::Image& child =
        s.Box("child", {1, 0.5f}, {-50, 0}, {100, 100}, kb::Color::Rgb(0x0000ff), &img.Object());
    s.Capture();
    // 85 pixels below the centre is inside only when turned, 60 to the right only when not.
    EXPECT_EQ(s.Pixel(240, 220), (kbtest::Rgb{0, 255, 0}));
    EXPECT_EQ(s.Pixel(300, 135), (kbtest::Rgb{0, 0, 0}));
    // The child at the right end of the bar, turned with it, sits at its top: 350 units up.
    EXPECT_EQ(s.Pixel(240, 135 - 87), (kbtest::Rgb{0, 0, 255}));
    EXPECT_EQ(s.Pixel(240 + 87, 135), (kbtest::Rgb{0, 0, 0}));
    (void)child;

    // The rotation is taken back first, so that the scale is tested alone.
    img.GetNode().SetLocalRotation(0);
    img.GetNode().SetLocalScale({0.5f, 0.5f, 1});
    s.Capture();
    // The bar is now 100 × 25 pixels and the child 12.5 wide, from 37.5 to 50 right of the centre,
    // so 30 still shows the bar.
    EXPECT_EQ(s.Pixel(240 + 30, 135), (kbtest::Rgb{0, 255, 0}));
    // Half size: the child sits 175 units (44 pixels) right of the centre, and is half as big.
    EXPECT_EQ(s.Pixel(240 + 44, 135), (kbtest::Rgb{0, 0, 255}));
    // 8 pixels down is past the child's half height of 6.25 but within the bar's 12.5.
    EXPECT_EQ(s.Pixel(240 + 44, 135 + 8), (kbtest::Rgb{0, 255, 0}));
    EXPECT_EQ(s.Pixel(240 + 55, 135), (kbtest::Rgb{0, 0, 0}));
}

TEST(UiDraw, HierarchyOrderDrawsChildrenOverParentsAndCanvasesByOrder) {
    UiScene s;
    s.Box("back", {0.5f, 0.5f}, {0, 0}, {400, 400}, kb::Color::Rgb(0xff0000));
    kb::Image& top = s.Box("front", {0.5f, 0.5f}, {0, 0}, {200, 200}, kb::Color::Rgb(0x00ff00));
    s.Capture();
    EXPECT_EQ(s.Pixel(240, 135), (kbtest::Rgb{0, 255, 0}));

    // A second canvas with a lower order is drawn first, under the first.
    kb::GameObject& under = s.Host().Create("Under");
    auto& c2 = under.Add<kb::Canvas>();
    c2.sortingOrder = -1;
    kb::GameObject& cover = s.Host().Create("cover", &under.GetNode());
    // Fills its canvas, so a corner that the other canvas leaves empty shows whether this one is
    // drawn at all.
    cover.Add<kb::UiRect>().Stretch();
    cover.Add<kb::Image>().color = kb::Color::Rgb(0x0000ff);
    s.Capture();
    EXPECT_EQ(s.Pixel(240, 135), (kbtest::Rgb{0, 255, 0}));
    EXPECT_EQ(s.Pixel(2, 2), (kbtest::Rgb{0, 0, 255}));
    // Changing the order is enough: the next capture draws this canvas last, over the green box.
    c2.sortingOrder = 1;
    s.Capture();
    EXPECT_EQ(s.Pixel(240, 135), (kbtest::Rgb{0, 0, 255}));
    top.Object().SetActive(false);
    (void)top;
}

}  // namespace
