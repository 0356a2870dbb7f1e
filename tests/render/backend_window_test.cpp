// The window backend under SDL's dummy video driver: events reach the host's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/input/backend_sdl_input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace {

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

kb::PointerSpace Plain(int width, int height) {
    kb::PointerSpace s;
    s.width = width;
    s.height = height;
    return s;
}

TEST(PointerMapping, MouseTouchAndKeysBecomeOnePrimaryPointer) {
    kb::InputState in;
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 30, 40), in, Plain(100, 100));
    EXPECT_TRUE(in.pointerDown);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPixels, (kb::Vec2{30, 40}));
    in.BeginFrame();
    // Space while the mouse is held is not a second press.
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE), in, Plain(100, 100));
    EXPECT_FALSE(in.pointerDown);
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONUP, 35, 45), in, Plain(100, 100));
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);
    in.BeginFrame();

    // The mouse events SDL makes up from a touch are not counted twice.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    kb::ApplySdlEvent(finger, in, Plain(200, 100));
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.pointerPixels, (kb::Vec2{100, 25}));
    in.BeginFrame();
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 25, SDL_TOUCH_MOUSEID), in, Plain(200, 100));
    EXPECT_FALSE(in.pointerDown);
    finger.type = SDL_FINGERUP;
    kb::ApplySdlEvent(finger, in, Plain(200, 100));
    EXPECT_TRUE(in.pointerUp);
    in.BeginFrame();

    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE), in, Plain(100, 100));
    EXPECT_TRUE(in.pointerDown) << "space fires";
    kb::ApplySdlEvent(Key(SDL_KEYUP, SDLK_SPACE), in, Plain(100, 100));
    in.BeginFrame();
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE, true), in, Plain(100, 100));
    EXPECT_FALSE(in.pointerDown) << "key repeat is not a new press";
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE), in, Plain(100, 100));
    EXPECT_TRUE(in.backPressed);
    in.BeginFrame();
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_AC_BACK), in, Plain(100, 100));
    EXPECT_TRUE(in.backPressed) << "the Android back key";
    // The window going out of sight or out of focus, or the app into the background.
    struct Away {
        Uint32 type;
        Uint8 window;
        bool lost;
    };
    for (Away a : {Away{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
                   Away{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, true},
                   Away{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
                   Away{SDL_APP_WILLENTERBACKGROUND, 0, true},
                   Away{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
                   Away{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, false}}) {
        in.BeginFrame();
        SDL_Event e{};
        e.type = a.type;
        e.window.event = a.window;
        kb::ApplySdlEvent(e, in, Plain(100, 100));
        EXPECT_EQ(in.focusLost, a.lost) << a.type << " " << int(a.window);
    }
    in.BeginFrame();
    EXPECT_FALSE(in.focusLost) << "an edge of one frame";
    EXPECT_EQ(kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_F11), in, Plain(100, 100)),
              kb::WindowRequest::ToggleFullscreen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(kb::ApplySdlEvent(quit, in, Plain(100, 100)), kb::WindowRequest::Quit);
    // A right click is not the primary pointer.
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
    right.button.button = SDL_BUTTON_RIGHT;
    in.BeginFrame();
    kb::ApplySdlEvent(right, in, Plain(100, 100));
    EXPECT_FALSE(in.pointerDown);
}

SDL_Event Finger(Uint32 type, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// A mouse press and a finger at the same place land on the same view pixel, whatever the bars
// and the display's scale: each position is mapped once.
TEST(PointerMapping, MouseAndFingerLandOnTheSameViewPixel) {
    struct Case {
        const char* name;
        kb::PointerSpace space;
        kb::Vec2 windowPoint;  // where the player pressed, in window units
        kb::Vec2 view;         // where that is in the view's pixels
    };
    const Case cases[] = {
        {"plain", {400, 300, 1, 1, {0, 0}}, {100, 50}, {100, 50}},
        // 300x600, a 4:3 box of 300x225 in the middle: bars of 187 above and below.
        {"letterboxed", {300, 600, 1, 1, {0, 187}}, {150, 200}, {150, 13}},
        // The same window on a 3x screen: 900x1800 pixels, the bar 562 pixels high.
        {"letterboxed at 3x", {900, 1800, 3, 3, {0, 562}}, {150, 200}, {450, 38}},
        {"landscape at 2x", {1688, 780, 2, 2, {0, 0}}, {422, 195}, {844, 390}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = static_cast<int>(c.space.width / c.space.pixelsPerUnitX);
        int h = static_cast<int>(c.space.height / c.space.pixelsPerUnitY);
        kb::InputState mouse, finger;
        kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.windowPoint.x),
                                static_cast<int>(c.windowPoint.y)),
                          mouse, c.space);
        kb::ApplySdlEvent(Finger(SDL_FINGERDOWN, c.windowPoint.x / static_cast<float>(w),
                                 c.windowPoint.y / static_cast<float>(h)),
                          finger, c.space);
        // The mouse events SDL makes from that touch leave the finger's position alone.
        kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), finger, c.space);
        kb::ApplySdlEvent(Mouse(SDL_MOUSEMOTION, 1, 1, SDL_TOUCH_MOUSEID), finger, c.space);
        EXPECT_NEAR(mouse.pointerPixels.x, c.view.x, 0.5f);
        EXPECT_NEAR(mouse.pointerPixels.y, c.view.y, 0.5f);
        EXPECT_NEAR(finger.pointerPixels.x, c.view.x, 0.5f);
        EXPECT_NEAR(finger.pointerPixels.y, c.view.y, 0.5f);
    }
}

// Counts the presses of the button it is bound to.
struct Presses : kb::Behaviour {
    int count = 0;
    void OnAttached() override {
        Operation("Press", [this] { ++count; });
    }
};

// A portrait window draws the game in a 4:3 box between black bars. A button in that box must
// take a finger and a mouse click where the player sees it: once, the finger's position was
// mapped into the box by SDL and then again here, and every button was missed.
TEST(WindowBackend, AButtonInALetterboxedWindowTakesATapAndAClick) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    {
        kb::Host host;
        kb::Renderer& r = kb::AddRenderer(host, {300, 600, false, "boxed", 4.0f / 3.0f});
        if (!r.Ok()) GTEST_SKIP() << "no video driver here: " << r.Error();
        ASSERT_EQ(r.OutputSize(), (kb::IntSize{300, 225}));
        auto& canvas = host.Create("Canvas").Add<kb::Canvas>();
        auto& presses = host.Create("presses").Add<Presses>();
        // A small button in the lower right of the box, far from where a doubly shifted tap
        // would land.
        kb::GameObject& o = host.Create("Button", &canvas.GetNode());
        auto& rect = o.Add<kb::UiRect>();
        rect.anchorMin = rect.anchorMax = {0.8f, 0.2f};
        rect.sizeDelta = {120, 120};
        o.Add<kb::Image>();
        o.Add<kb::Button>().onClick.push_back({&presses, "Press"});
        host.RunFrame(1 / 60.0f);

        // The button's centre in the view's pixels, then in the window.
        std::optional<kb::Vec2> seen = kb::Canvas::ScreenCentreOf(o);
        ASSERT_TRUE(seen);
        kb::Vec2 centre = *seen;
        kb::Vec2 at = r.ViewToWindow(centre);
        EXPECT_NEAR(at.y, centre.y + (600 - 225) / 2, 1.0f) << "below the upper bar";
        auto frames = [&] {
            for (int i = 0; i < 3; ++i)
                host.RunFrame(1 / 60.0f);
        };
        // A finger, as SDL sends it: normalised to the window, with the mouse events it makes.
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event f = Finger(type, at.x / 300, at.y / 600);
            SDL_PushEvent(&f);
            SDL_Event m = Mouse(type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP,
                                static_cast<int>(at.x), static_cast<int>(at.y), SDL_TOUCH_MOUSEID);
            SDL_PushEvent(&m);
            frames();
        }
        EXPECT_EQ(presses.count, 1) << "the tap";
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event m = Mouse(type, static_cast<int>(at.x), static_cast<int>(at.y));
            SDL_PushEvent(&m);
            frames();
        }
        EXPECT_EQ(presses.count, 2) << "the click";
        // A tap on the bar below the box presses nothing.
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event f = Finger(type, at.x / 300, 0.95f);
            SDL_PushEvent(&f);
            frames();
        }
        EXPECT_EQ(presses.count, 2);
    }
    SDL_Quit();
}

// A window wider than the widest shape draws the game in a box of that shape between bars at its
// sides, and maps the box's pixels to the window past the left bar.
TEST(WindowBackend, AWindowWiderThanTheWidestShapeIsPillarboxed) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    {
        kb::Host host;
        kb::RenderConfig config{1200, 300, false, "wide", 4.0f / 3.0f};
        config.maxAspect = 2.0f;
        kb::Renderer& r = kb::AddRenderer(host, config);
        if (!r.Ok()) GTEST_SKIP() << "no video driver here: " << r.Error();
        EXPECT_EQ(r.OutputSize(), (kb::IntSize{600, 300}));
        kb::Vec2 at = r.ViewToWindow({10, 20});
        EXPECT_NEAR(at.x, 300 + 10, 0.5f);
        EXPECT_NEAR(at.y, 20, 0.5f);
        kb::Vec2 back = r.WindowToView(at);
        EXPECT_NEAR(back.x, 10, 0.5f);
        EXPECT_NEAR(back.y, 20, 0.5f);
    }
    SDL_Quit();
}

void OpenAndFeed() {
    // The dummy driver, whatever display the machine has (an environment setting still wins).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    kb::Host host;
    kb::Renderer& r = kb::AddRenderer(host, {160, 90, false, "test window"});
    if (!r.Ok()) GTEST_SKIP() << "no video driver here: " << r.Error();
    EXPECT_FALSE(r.Headless());
    EXPECT_EQ(r.OutputSize(), (kb::IntSize{160, 90}));
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 12, 34);
    SDL_PushEvent(&down);
    bool sawDown = false;
    struct Probe : kb::Behaviour {
        bool* saw;
        void FrameTick() override {
            if (GetHost().Input().pointerDown) *saw = true;
        }
    };
    host.Create("probe").Add<Probe>().saw = &sawDown;
    host.RunFrame(1 / 60.0f);
    host.RunFrame(1 / 60.0f);
    EXPECT_TRUE(sawDown);
    EXPECT_EQ(host.Input().pointerPixels, (kb::Vec2{12, 34}));
    EXPECT_FALSE(host.Input().pointerDown) << "the edge lasts one frame";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    host.RunFrame(1 / 60.0f);
    EXPECT_TRUE(host.QuitRequested());
    EXPECT_FALSE(r.Capture().Empty());
}

TEST(WindowBackend, OpensUnderTheDummyDriverAndFeedsTheHost) {
    OpenAndFeed();
    // What the video system loaded for itself (its message bus) goes only with SDL as a whole.
    SDL_Quit();
}

}  // namespace
