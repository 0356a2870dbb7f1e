/*
 * Drives a UI button from a scripted pointer and checks when its click bindings run. The scene
 * puts a button in the middle of the window and binds it to a counting behaviour. A test writes
 * the host's input fields, runs frames and then reads the counts. Bindings find their operation by
 * name, so the string in a binding must match one that the counter registered. Pointer positions
 * are window pixels, while element sizes are canvas units, four to a pixel in this scene.
 */
#include <gtest/gtest.h>

#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::UiScene;

// A behaviour that counts the calls of its operations.
class Counter : public kb::Behaviour {
public:
    // Two counts, so that a test can tell which binding ran.
    int clicks = 0, others = 0;
    void OnCreate() override {}
    void OnAttached() override {
        Operation("Press", [this] { ++clicks; });
        Operation("Other", [this] { ++others; });
    }
};

struct ButtonScene : UiScene {
    ButtonScene() {
        counter = &Host().Create("counter").Add<Counter>();
        // 400 × 200 units cover 100 × 50 pixels, so at rest the button spans x 190 to 290 and y
        // 110 to 160.
        button = &Box("btn", {0.5f, 0.5f}, {0, 0}, {400, 200}, kb::Color::Rgb(0x808080))
                      .Object()
                      .Add<kb::Button>();
        button->onClick.push_back({counter, "Press"});
        // Gets the new objects through their first frame before a test sends input.
        Host().RunFrame(kFrame);
    }
    // A press and release at a window pixel, in two frames.
    void Tap(kb::Vec2 px) {
        auto& in = Host().Input();
        in.pointerPixels = px;
        in.pointerDown = true;
        in.pointerHeld = true;
        Host().RunFrame(kFrame);
        // The hold is dropped by hand and the release goes into a frame of its own, so the first
        // frame sees a held press and the second sees it end.
        in.pointerHeld = false;
        in.pointerUp = true;
        Host().RunFrame(kFrame);
    }
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr kb::Vec2 kCentre{240, 135};
    Counter* counter;
    kb::Button* button;
};

TEST(Button, ClickCallsItsBindingsOnlyWhenInteractableAndActive) {
    ButtonScene s;
    // With the scene's own binding this makes four; one click runs the two valid ones once each.
    s.button->onClick.push_back({s.counter, "Other"});
    s.button->onClick.push_back({nullptr, "Press"});          // an empty target is skipped
    s.button->onClick.push_back({s.counter, "NoSuchThing"});  // an unknown name does nothing
    EXPECT_TRUE(s.button->Click());
    EXPECT_EQ(s.counter->clicks, 1);
    EXPECT_EQ(s.counter->others, 1);
    s.button->interactable = false;
    EXPECT_FALSE(s.button->Click());
    // Made interactable again, so that the next refusal can only come from the inactive object.
    s.button->interactable = true;
    s.button->Object().SetActive(false);
    EXPECT_FALSE(s.button->Click());
    EXPECT_EQ(s.counter->clicks, 1);
}

TEST(Button, APressAndReleaseOverItClicks) {
    ButtonScene s;
    s.Tap(ButtonScene::kCentre);
    EXPECT_EQ(s.counter->clicks, 1);
    s.Tap({10, 10});  // beside it
    EXPECT_EQ(s.counter->clicks, 1);
    // A scripted tap (a press with no hold) is a whole click too.
    s.Host().Input().pointerPixels = ButtonScene::kCentre;
    // The hold flag is still false after the taps above, so this single frame sees a press alone.
    s.Host().Input().pointerDown = true;
    s.Host().RunFrame(ButtonScene::kFrame);
    EXPECT_EQ(s.counter->clicks, 2);
}

TEST(Button, PressedItShrinksAndReleasedElsewhereItDoesNotClick) {
    ButtonScene s;
    auto& in = s.Host().Input();
    in.pointerPixels = ButtonScene::kCentre;
    in.pointerDown = in.pointerHeld = true;
    s.Host().RunFrame(ButtonScene::kFrame);
    EXPECT_TRUE(s.button->Pressed());
    EXPECT_LT(s.button->VisualScale(), 1.0f);
    s.Capture();
    // x 192 is two pixels inside the resting left edge at 190, so black there means that the edge
    // has moved inwards.
    EXPECT_EQ(s.Pixel(240 - 48, 135), (kbtest::Rgb{0, 0, 0})) << "drawn smaller while held";
    // The pointer moves away in the same frame as the release, so the release is judged at the new
    // place and ends the press without a click.
    in.pointerPixels = {5, 5};
    in.pointerHeld = false;
    in.pointerUp = true;
    s.Host().RunFrame(ButtonScene::kFrame);
    EXPECT_EQ(s.counter->clicks, 0);
    EXPECT_FALSE(s.button->Pressed());
}

TEST(Button, NotInteractableIsDimmedAndIgnoresTaps) {
    ButtonScene s;
    s.Capture();
    kbtest::Rgb bright = s.PixelAt(ButtonScene::kCentre);
    s.button->interactable = false;
    s.Capture();
    kbtest::Rgb dim = s.PixelAt(ButtonScene::kCentre);
    EXPECT_LT(dim.r, bright.r - 20);
    s.Tap(ButtonScene::kCentre);
    EXPECT_EQ(s.counter->clicks, 0);
}

TEST(Button, OnlyTheTopmostRaycastTargetGetsThePress) {
    struct Case {
        const char* what;
        bool coverIsTarget;
        bool coverInHigherCanvas;
        bool coverActive;
        int clicks;
    };
    // Each case sets the target flag, the canvas and the active flag of one cover that spans the
    // whole window.
    const Case cases[] = {
        {"a touch-blocking image over it", true, false, true, 0},
        {"an image that lets touches through", false, false, true, 1},
        {"a blocking image in a canvas drawn above", true, true, true, 0},
        {"a blocking image that is switched off", true, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        kb::GameObject* parent = nullptr;
        if (c.coverInHigherCanvas) {
            kb::GameObject& top = s.Host().Create("Top");
            top.Add<kb::Canvas>().sortingOrder = 5;
            parent = &top;
        }
        // With a null parent the cover goes into the button's own canvas, where it is drawn later
        // and so lies above.
        kb::Image& cover = s.Box("cover", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                 kb::Color::Rgb(0x000000, 0.2f), parent);
        cover.raycastTarget = c.coverIsTarget;
        cover.Object().SetActive(c.coverActive);
        s.Tap(ButtonScene::kCentre);
        EXPECT_EQ(s.counter->clicks, c.clicks);
    }
}

TEST(Button, APressOnItsLabelOrIconReachesTheButton) {
    ButtonScene s;
    kb::Image& icon = s.Box("icon", {0.5f, 0.5f}, {0, 0}, {100, 100}, kb::Color::Rgb(0xffffff),
                            &s.button->Object());
    ASSERT_TRUE(icon.raycastTarget);
    // Neither child has a button of its own yet, so a press on the centre they both cover goes up
    // the hierarchy to the outer button.
    s.Element("label", {0.5f, 0.5f}, {0, 0}, {300, 100}, &s.button->Object()).Add<kb::Text>("Go");
    s.Tap(ButtonScene::kCentre);
    EXPECT_EQ(s.counter->clicks, 1);
    // A button inside a button: the inner one takes its own presses.
    auto& inner = icon.Object().Add<kb::Button>();
    // Bound to the other count: the outer button's count must stay at 1 while this one rises.
    inner.onClick.push_back({s.counter, "Other"});
    s.Host().RunFrame(ButtonScene::kFrame);
    s.Tap(ButtonScene::kCentre);
    EXPECT_EQ(s.counter->clicks, 1);
    EXPECT_EQ(s.counter->others, 1);
}

TEST(Button, HitTestFollowsScaleAndRotation) {
    ButtonScene s;
    s.button->GetNode().SetLocalRotation(90);  // 400 × 200 becomes 50 × 100 pixels upright
    // 40 pixels below the centre is inside only when turned: the half height is then 50, but 25
    // unturned.
    s.Tap({240, 135 + 40});
    EXPECT_EQ(s.counter->clicks, 1);
    // 40 pixels to the right is the reverse: inside the unturned button, outside the turned one,
    // whose half width is 25.
    s.Tap({240 + 40, 135});
    EXPECT_EQ(s.counter->clicks, 1);
}

}  // namespace
