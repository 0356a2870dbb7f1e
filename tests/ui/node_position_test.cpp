// A UI node's own position moves it and everything below it: what an animation's position track
// slides (the armory's panels). Drawing, presses, boxes and screen points agree.
#include <gtest/gtest.h>

#include "platform/ui/animator.hpp"
#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::UiScene;

TEST(UiNodePosition, MovesTheElementItsChildrenAndWherePressesLand) {
    UiScene s;
    kb::Image& panel = s.Box("Panel", {0.5f, 0.5f}, {0, 0}, {400, 300}, {1, 0, 0, 1});
    kb::Image& child =
        s.Box("Child", {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 1, 0, 1}, &panel.Object());
    kb::UiBox before = child.Object().Get<kb::UiRect>()->Rect();
    // The position is added to what the anchors give, and the child inherits it without any change
    // of its own.
    panel.GetNode().SetLocalPosition({300, -50, 0});
    kb::UiBox after = child.Object().Get<kb::UiRect>()->Rect();
    EXPECT_FLOAT_EQ(after.min.x - before.min.x, 300);
    EXPECT_FLOAT_EQ(after.min.y - before.min.y, -50);

    kb::Vec2 mid = (after.min + after.max) * 0.5f;
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), s.ToPixels(mid)), &child.Object());
    kb::Vec2 old = (before.min + before.max) * 0.5f;
    // The panel's left edge went from 760 to 1060 units, so the old centre at 960 is now bare
    // canvas.
    EXPECT_EQ(kb::Canvas::RaycastTopmost(s.Host(), s.ToPixels(old)), nullptr);
    auto at = kb::Canvas::ScreenCentreOf(child.Object());
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, s.ToPixels(mid).x, 1e-3f);
    EXPECT_NEAR(at->y, s.ToPixels(mid).y, 1e-3f);
}

TEST(UiNodePosition, AnimatorPositionTrackSlidesAPanel) {
    UiScene s;
    kb::Image& panel = s.Box("Panel", {0.5f, 0.5f}, {0, 0}, {200, 200}, {1, 1, 1, 1});
    auto& anim = panel.Object().Add<kb::Animator>();
    kb::AnimationClip slide;
    slide.duration = 0.5f;
    // The empty path aims the track at the animator's own object; the two keys run from 0 to 2000
    // units in half a second.
    slide.tracks.push_back({"", kb::AnimProperty::PositionX, {{0, 0}, {0.5f, 2000}}});
    anim.AddState("Out", slide);
    anim.Play("Out");
    // Moves the animation's clock by hand to the clip's end, without running a frame.
    anim.Advance(0.5f);
    kb::UiBox r = panel.Object().Get<kb::UiRect>()->Rect();
    // The left edge goes from 860 to 2860 units, past the canvas's 1920.
    EXPECT_GT(r.min.x, s.Canvas().Rect().max.x);
    auto at = kb::Canvas::ScreenCentreOf(panel.Object());
    ASSERT_TRUE(at);
    // An element outside the window still has a screen point: its centre at 2960 units is pixel
    // 740 of a 480-wide window.
    EXPECT_GT(at->x, static_cast<float>(s.Canvas().ScreenSize().width));
}

TEST(UiNodePosition, NoScreenPointForAnInactiveElementOrOneOffEveryCanvas) {
    UiScene s;
    kb::Image& box = s.Box("Box", {0.5f, 0.5f}, {0, 0}, {50, 50}, {1, 1, 1, 1});
    box.Object().SetActive(false);
    EXPECT_FALSE(kb::Canvas::ScreenCentreOf(box.Object()));
    // Created without a parent, so there is no canvas above it to give a screen point.
    kb::GameObject& loose = s.Host().Create("Loose");
    EXPECT_FALSE(kb::Canvas::ScreenCentreOf(loose));
}

}  // namespace
