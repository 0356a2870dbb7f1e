// The safe area: a device's insets (a notch, a home bar) keep every element out of their bands,
// backdrops still fill the window, and a button takes presses over at least a thumb's area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::UiScene;

constexpr kb::Insets kSideways{47, 0, 47, 21};  // a phone held sideways, notch on the left

TEST(SafeArea, ElementsKeepClearOfTheBandsWhileABackdropFillsThem) {
    UiScene s(844, 390);
    s.Renderer().ForceInsets(kSideways);
    kb::Canvas& canvas = s.Canvas();
    const float scale = canvas.Scale();
    EXPECT_FLOAT_EQ(scale, canvas.ScaleFor({844, 390})) << "the whole window's scale, bands or not";
    const kb::UiBox safe = canvas.Rect(), all = canvas.ScreenRect();
    EXPECT_NEAR(safe.min.x * scale, 47, 1e-3f);
    EXPECT_NEAR(safe.min.y * scale, 21, 1e-3f);
    EXPECT_NEAR((all.max.x - safe.max.x) * scale, 47, 1e-3f);
    EXPECT_NEAR(safe.max.y, all.max.y, 1e-3f);

    const kb::Color red = kb::Color::Rgb(0xff0000), blue = kb::Color::Rgb(0x0000ff);
    kb::GameObject& backdrop = s.Element("backdrop", {0, 0}, {0, 0}, {0, 0});
    backdrop.Get<kb::UiRect>()->Stretch();
    backdrop.Get<kb::UiRect>()->reachesScreenEdges = true;
    backdrop.Add<kb::Image>().color = red;
    // Laid out in the backdrop's own box: at the safe area's corner, not in the band.
    s.Box("corner", {0, 0}, {60, 60}, {120, 120}, blue, &backdrop);
    s.Host().RunFrame(1.0f / 60);
    kb::Bitmap frame = s.Renderer().Capture();
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return kbtest::Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(10, 200), kbtest::ToRgb(red)) << "the backdrop fills the left band";
    EXPECT_EQ(at(834, 385), kbtest::ToRgb(red)) << "and the corner of the bottom and right ones";
    EXPECT_EQ(at(40, 380), kbtest::ToRgb(red)) << "the corner element starts past the band";
    EXPECT_EQ(at(52, 364), kbtest::ToRgb(blue));
    // A press in the band meets the backdrop, which reaches it, not the element beside it.
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), {20, 370}), &backdrop);
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), {60, 360})->Name(), "corner");
}

// The device's insets as the view's: a band on a black bar is none of the view's, bands that
// are not numbers are none, and the bands never take more than half the view.
TEST(SafeArea, InsetsReachTheViewOnlyWhereTheyCoverIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int width, height;
        kb::Insets device, view;
    } cases[] = {
        {"sideways", 844, 390, kSideways, kSideways},
        // Upright, the view is a 4:3 box between bars 276 pixels tall: the notch and the home
        // bar fall on the bars, a deeper band reaches the view by what passes the bar.
        {"upright", 390, 844, {0, 47, 0, 34}, {}},
        {"upright, deep", 390, 844, {0, 300, 0, 0}, {0, 25, 0, 0}},
        {"not numbers", 844, 390, {nan, -5, nan, 0}, {}},
        // Cut to the view (844), then both cut in proportion to half of it.
        {"wider than the view", 844, 390, {900, 0, 300, 0}, {311.3f, 0, 110.7f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kb::Host host;
        kb::RenderConfig config{c.width, c.height, true, "test"};
        config.minAspect = 4.0f / 3.0f;
        kb::Renderer& r = kb::AddRenderer(host, config);
        r.SetDeviceInsets(c.device);
        const kb::Insets got = r.ViewInsets();
        EXPECT_NEAR(got.left, c.view.left, 0.6f);
        EXPECT_NEAR(got.top, c.view.top, 0.6f);
        EXPECT_NEAR(got.right, c.view.right, 0.6f);
        EXPECT_NEAR(got.bottom, c.view.bottom, 0.6f);
        r.ForceInsets(kb::Insets{});
        EXPECT_FALSE(r.ViewInsets().Any()) << "forced insets hold over the device's";
    }
}

// A small picture takes presses over a thumb's area about its centre; next to a band the area
// slides off it rather than shrink; a picture already larger keeps its own; one slid out of
// the view (a panel put away) grows no further out than itself.
TEST(SafeArea, AButtonsTouchAreaIsAThumbsAndStaysOutOfTheBands) {
    UiScene s(844, 390);
    s.Renderer().ForceInsets(kSideways);
    const float t = kb::Button::kThumb;
    const kb::UiBox safe = s.Canvas().Rect();
    const struct {
        const char* name;
        kb::Vec2 anchor, position, size;
    } cases[] = {
        {"small", {0.5f, 0.5f}, {0, 0}, {64, 64}},
        {"by the notch", {0, 0.5f}, {32, 0}, {64, 64}},
        {"large", {1, 1}, {-150, -60}, {300, 120}},
        {"put away", {0, 0.5f}, {-400, 0}, {64, 64}},
    };
    // Each one's touch area, from the safe area's bottom-left corner.
    const kb::Vec2 mid = safe.Size() * 0.5f;
    const kb::UiBox want[] = {
        {{mid.x - t / 2, mid.y - t / 2}, {mid.x + t / 2, mid.y + t / 2}},
        {{0, mid.y - t / 2}, {t, mid.y + t / 2}},
        {{safe.Size().x - 300, safe.Size().y - 120}, {safe.Size().x, safe.Size().y}},
        {{-432, mid.y - t / 2}, {-368 + (t - 64) / 2, mid.y + t / 2}},
    };
    kb::GameObject* small = nullptr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        kb::GameObject& o = s.Element(c.name, c.anchor, c.position, c.size);
        if (i == 0) small = &o;
        o.Add<kb::Image>();
        o.Add<kb::Button>();
        bool seen = false;
        s.Canvas().Walk(s.Canvas().ScreenSize(), [&](const kb::Canvas::Visit& v) {
            if (v.object != &o) return;
            seen = true;
            const kb::UiBox a = kb::Canvas::TouchArea(v);
            EXPECT_NEAR(a.min.x - safe.min.x, want[i].min.x, 1e-2f);
            EXPECT_NEAR(a.min.y - safe.min.y, want[i].min.y, 1e-2f);
            EXPECT_NEAR(a.max.x - safe.min.x, want[i].max.x, 1e-2f);
            EXPECT_NEAR(a.max.y - safe.min.y, want[i].max.y, 1e-2f);
        });
        EXPECT_TRUE(seen);
        o.SetActive(false);
    }
    // A press past the small picture but inside its area is its own.
    small->SetActive(true);
    const float scale = s.Canvas().Scale();
    const kb::Vec2 centre{422, 195 - 21 * 0.5f};
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), {centre.x + (t / 2 - 4) * scale, centre.y}),
              small);
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), {centre.x + (t / 2 + 4) * scale, centre.y}),
              nullptr);
}

}  // namespace
