// The one way in for a press: the topmost interactable element gets it, an overlay captures
// every press (and the back key) from what lies beneath it, the world's press included.
#include "platform/ui/press_dispatcher.hpp"

#include <gtest/gtest.h>

#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::UiScene;
constexpr float kFrame = 1.0f / 60.0f;
constexpr kb::Vec2 kCentre{240, 135};

class Counter : public kb::Behaviour {
public:
    int clicks = 0;
    void OnAttached() override {
        Operation("Press", [this] { ++clicks; });
    }
};

// Counts the frames in which a press reached the world, as the gun reads it.
class WorldProbe : public kb::Behaviour {
public:
    int presses = 0;
    void FrameTick() override {
        // Asked inside the frame tick, so each frame adds one at most.
        if (kb::PressDispatcher::Of(GetHost()).WorldPress()) ++presses;
    }
};

// A button, a click counter and a world probe share one host, so a single tap shows who got the
// press: the button, the world, both or neither.
struct PressScene : UiScene {
    PressScene() {
        counter = &Host().Create("counter").Add<Counter>();
        world = &Host().Create("world").Add<WorldProbe>();
        button = &Box("btn", {0.5f, 0.5f}, {0, 0}, {400, 200}, kb::Color::Rgb(0x808080))
                      .Object()
                      .Add<kb::Button>();
        button->onClick.push_back({counter, "Press"});
        Host().RunFrame(kFrame);
    }
    void Tap(kb::Vec2 px) {
        auto& in = Host().Input();
        in.pointerPixels = px;
        // Only the press is set, with no hold or release: the button takes that as a whole click,
        // so one frame is enough.
        in.pointerDown = true;
        Host().RunFrame(kFrame);
    }
    kb::PressDispatcher& Presses() { return kb::PressDispatcher::Of(Host()); }
    Counter* counter;
    WorldProbe* world;
    kb::Button* button;
};

TEST(PressDispatcher, AnOverlayCapturesEveryPressFromWhatLiesBeneathItTheWorldIncluded) {
    // The last four place a small image in a corner, switched off in different ways or put into a
    // lower canvas; only the blocking one covers the button.
    enum class Cover { None, Blocking, Overlay, OverlayOff, OverlayHidden, OverlayInLowerCanvas };
    struct Case {
        const char* what;
        Cover cover;
        bool buttonOnOverlay;  // a second button drawn above the overlay, as its own child
        // Expected presses of the first button, of the one on the overlay, and frames in which the
        // world saw the press.
        int clicks, otherClicks, worldPresses;
    };
    const Case cases[] = {
        {"nothing over the button", Cover::None, false, 1, 0, 1},
        {"a touch-blocking image: the button misses it, the world still fires", Cover::Blocking,
         false, 0, 0, 1},
        {"a small overlay in a corner takes the press wherever it lands", Cover::Overlay, false, 0,
         0, 0},
        {"an overlay that lets touches through is not up", Cover::OverlayOff, false, 1, 0, 1},
        {"an inactive overlay is not up", Cover::OverlayHidden, false, 1, 0, 1},
        {"a button on the overlay is pressed, the world is not", Cover::Overlay, true, 0, 1, 0},
        {"a canvas drawn above an overlay keeps its presses", Cover::OverlayInLowerCanvas, false, 1,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so the world's count starts at zero.
        PressScene s;
        if (c.cover == Cover::OverlayInLowerCanvas) {
            // The button's canvas above, the overlay's below it.
            s.Canvas().sortingOrder = 10;
            kb::GameObject& low = s.Host().Create("Low");
            low.Add<kb::Canvas>();
            // Spans 0 to 100 units, the lower-left 25 pixels of the window, so the tap at the
            // centre never lands on it.
            kb::Image& o = s.Box("overlay", {0, 0}, {50, 50}, {100, 100}, kb::Color{}, &low);
            o.capturesPointer = true;
        } else if (c.cover != Cover::None) {
            bool whole = c.cover == Cover::Blocking;
            kb::Image& o = s.Box("cover", whole ? kb::Vec2{0.5f, 0.5f} : kb::Vec2{0, 0},
                                 whole ? kb::Vec2{0, 0} : kb::Vec2{50, 50},
                                 whole ? kb::Vec2{1920, 1080} : kb::Vec2{100, 100},
                                 kb::Color::Rgb(0x000000, 0.2f));
            // An overlay is up only when it captures, is a raycast target and is active; the cases
            // drop one of these at a time.
            o.capturesPointer = c.cover != Cover::Blocking;
            o.raycastTarget = c.cover != Cover::OverlayOff;
            o.Object().SetActive(c.cover != Cover::OverlayHidden);
            // The overlay's lower-left corner is the canvas origin, so the second button spans 790
            // to 990 by 390 to 590 units, which takes in the canvas centre at (960, 540).
            if (c.buttonOnOverlay) {
                // Child of the small overlay, placed over the first button's centre.
                auto& b =
                    s.Box("onOverlay", {0, 0}, {890, 490}, {200, 200}, kb::Color{}, &o.Object())
                        .Object()
                        .Add<kb::Button>();
                // Both buttons raise the same count, so the case decides which expected number it
                // is compared with.
                b.onClick.push_back({s.counter, "Press"});
                s.Host().RunFrame(kFrame);
            }
        }
        s.Host().RunFrame(kFrame);
        int before = s.counter->clicks;
        s.Tap(kCentre);
        int clicks = s.counter->clicks - before;
        if (c.buttonOnOverlay) {
            EXPECT_EQ(clicks, c.otherClicks);
        } else {
            EXPECT_EQ(clicks, c.clicks);
        }
        EXPECT_EQ(s.world->presses, c.worldPresses);
    }
}

TEST(PressDispatcher, TheBackKeyGoesToTheTopmostOverlayElseToTheScene) {
    PressScene s;
    // The panels draw nothing themselves; their dim children, covering the whole canvas, become
    // the overlays once they capture.
    kb::GameObject& panelA = s.Element("panelA", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    kb::Image& dimA = s.Box("dimA", {0.5f, 0.5f}, {0, 0}, {1920, 1080}, kb::Color{}, &panelA);
    kb::GameObject& panelB = s.Element("panelB", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    kb::Image& dimB = s.Box("dimB", {0.5f, 0.5f}, {0, 0}, {1920, 1080}, kb::Color{}, &panelB);
    // Sends one back key press and returns whether it belongs to the given panel; null asks on
    // behalf of the scene.
    auto back = [&](const kb::GameObject* panel) {
        s.Host().Input().backPressed = true;
        bool got = false;
        // Asked inside the frame, as a behaviour asks.
        struct Asker : kb::Behaviour {
            const kb::GameObject* panel;
            bool* got;
            void FrameTick() override {
                *got = kb::PressDispatcher::Of(GetHost()).BackPressed(panel);
                // It asks once and goes. Staying alive, it would write in a later frame through a
                // pointer to a local that no longer exists.
                Destroy(Object());
            }
        };
        auto& a = s.Host().Create("asker").Add<Asker>();
        // Both fields start unset, so they must be filled before the frame runs the tick.
        a.panel = panel;
        a.got = &got;
        s.Host().RunFrame(kFrame);  // created, first frame and frame tick: it asks
        return got;
    };
    EXPECT_TRUE(back(nullptr)) << "no overlay: the scene's";
    dimA.capturesPointer = true;
    EXPECT_FALSE(back(nullptr));
    // The capturing image is a child of the panel, and the panel above it counts as the owner of
    // the key.
    EXPECT_TRUE(back(&panelA));
    EXPECT_FALSE(back(&panelB));
    dimB.capturesPointer = true;  // drawn after A: on top
    EXPECT_FALSE(back(&panelA));
    EXPECT_TRUE(back(&panelB));
    // Switching off the parent takes its overlay down too, so the one beneath is topmost again.
    panelB.SetActive(false);
    EXPECT_TRUE(back(&panelA));
    // The overlay is the capturing image's object, not the panel that holds it.
    EXPECT_EQ(s.Presses().Overlay(), &dimA.Object());
}

TEST(PressDispatcher, APressHeldOnAButtonThatIsSwitchedOffAndOnDoesNotClick) {
    PressScene s;
    auto& in = s.Host().Input();
    in.pointerPixels = kCentre;
    in.pointerDown = in.pointerHeld = true;
    s.Host().RunFrame(kFrame);
    EXPECT_TRUE(s.button->Pressed());
    EXPECT_EQ(s.Presses().Target(), &s.button->Object());
    // No frame runs between off and on, so the press has to be dropped by the switching itself; a
    // check in the next frame would find the button active again.
    s.button->Object().SetActive(false);
    s.button->Object().SetActive(true);
    EXPECT_FALSE(s.button->Pressed());
    in.pointerHeld = false;
    // The pointer is still over the button, so only the lost press can keep this release from
    // clicking.
    in.pointerUp = true;
    s.Host().RunFrame(kFrame);
    EXPECT_EQ(s.counter->clicks, 0);
}

}  // namespace
