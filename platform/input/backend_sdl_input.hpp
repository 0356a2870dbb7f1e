// SDL events into the host's input state and window requests.
#pragma once

#include <SDL.h>

#include "platform/input/pointer.hpp"

namespace kb {

// What an event asks of the window itself.
enum class WindowRequest { None, Quit, ToggleFullscreen };

// Where pointer events land. The game works in the pixels of its view: the part of the drawing
// output it draws in (all of it, or a box between black bars). SDL gives mouse positions in window
// units, which differ from output pixels on a high-DPI screen, and finger positions normalised to
// the renderer's viewport, which the backend keeps at the whole output between frames. Each is
// mapped here once, into view pixels.
struct PointerSpace {
    int width = 0, height = 0;  // the whole drawing output, in pixels
    float pixelsPerUnitX = 1;   // output pixels per window unit (the display's scale)
    float pixelsPerUnitY = 1;
    Vec2 viewOrigin{};  // the view's top-left corner in the output, in pixels

    Vec2 FromMouse(int x, int y) const {
        return {static_cast<float>(x) * pixelsPerUnitX - viewOrigin.x,
                static_cast<float>(y) * pixelsPerUnitY - viewOrigin.y};
    }
    Vec2 FromFinger(float nx, float ny) const {
        return pointer::TouchToPixels(nx, ny, width, height) - viewOrigin;
    }
};

// Maps one SDL event into the input state.
inline WindowRequest ApplySdlEvent(const SDL_Event& e, InputState& in, const PointerSpace& at) {
    switch (e.type) {
        case SDL_QUIT:
            return WindowRequest::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return WindowRequest::Quit;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                in.focusLost = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:  // a phone's home key, a call
            in.focusLost = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events; those come through the touch events.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointer::Press(in, at.FromMouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointer::Release(in, at.FromMouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer::Move(in, at.FromMouse(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            pointer::Press(in, at.FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            pointer::Release(in, at.FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            pointer::Move(in, at.FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_SPACE) pointer::KeyPress(in);
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                in.backPressed = true;
            if (e.key.keysym.sym == SDLK_F11) return WindowRequest::ToggleFullscreen;
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_SPACE) pointer::KeyRelease(in);
            break;
        default:
            break;
    }
    return WindowRequest::None;
}

}  // namespace kb
