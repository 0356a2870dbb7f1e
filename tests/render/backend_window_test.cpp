// The window backend under SDL's dummy video driver: events reach the host's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/backend_sdl_input.hpp"
#include "platform/render/renderer.hpp"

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

TEST(PointerMapping, MouseTouchAndKeysBecomeOnePrimaryPointer) {
    kb::InputState in;
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 30, 40), in, 100, 100);
    EXPECT_TRUE(in.pointerDown);
    EXPECT_TRUE(in.pointerHeld);
    EXPECT_EQ(in.pointerPixels, (kb::Vec2{30, 40}));
    in.BeginFrame();
    // Space while the mouse is held is not a second press.
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE), in, 100, 100);
    EXPECT_FALSE(in.pointerDown);
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONUP, 35, 45), in, 100, 100);
    EXPECT_TRUE(in.pointerUp);
    EXPECT_FALSE(in.pointerHeld);
    in.BeginFrame();

    // The mouse events SDL makes up from a touch are not counted twice.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    kb::ApplySdlEvent(finger, in, 200, 100);
    EXPECT_TRUE(in.pointerDown);
    EXPECT_EQ(in.pointerPixels, (kb::Vec2{100, 25}));
    in.BeginFrame();
    kb::ApplySdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 25, SDL_TOUCH_MOUSEID), in, 200, 100);
    EXPECT_FALSE(in.pointerDown);
    finger.type = SDL_FINGERUP;
    kb::ApplySdlEvent(finger, in, 200, 100);
    EXPECT_TRUE(in.pointerUp);
    in.BeginFrame();

    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE), in, 100, 100);
    EXPECT_TRUE(in.pointerDown) << "space fires";
    kb::ApplySdlEvent(Key(SDL_KEYUP, SDLK_SPACE), in, 100, 100);
    in.BeginFrame();
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_SPACE, true), in, 100, 100);
    EXPECT_FALSE(in.pointerDown) << "key repeat is not a new press";
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE), in, 100, 100);
    EXPECT_TRUE(in.backPressed);
    in.BeginFrame();
    kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_AC_BACK), in, 100, 100);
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
        kb::ApplySdlEvent(e, in, 100, 100);
        EXPECT_EQ(in.focusLost, a.lost) << a.type << " " << int(a.window);
    }
    in.BeginFrame();
    EXPECT_FALSE(in.focusLost) << "an edge of one frame";
    EXPECT_EQ(kb::ApplySdlEvent(Key(SDL_KEYDOWN, SDLK_F11), in, 100, 100),
              kb::WindowRequest::ToggleFullscreen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(kb::ApplySdlEvent(quit, in, 100, 100), kb::WindowRequest::Quit);
    // A right click is not the primary pointer.
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
    right.button.button = SDL_BUTTON_RIGHT;
    in.BeginFrame();
    kb::ApplySdlEvent(right, in, 100, 100);
    EXPECT_FALSE(in.pointerDown);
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
