// SDL events into the host's input state and window requests.
#pragma once

#include <SDL.h>

#include "platform/input/pointer.hpp"

namespace kb {

// What an event asks of the window itself.
enum class WindowRequest { None, Quit, ToggleFullscreen };

// Maps one SDL event; `width`, `height` are the window's size in pixels (for touches).
inline WindowRequest ApplySdlEvent(const SDL_Event& e, InputState& in, int width, int height) {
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
                pointer::Press(in,
                               {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointer::Release(in,
                                 {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer::Move(in, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
            pointer::Press(in, pointer::TouchToPixels(e.tfinger.x, e.tfinger.y, width, height));
            break;
        case SDL_FINGERUP:
            pointer::Release(in, pointer::TouchToPixels(e.tfinger.x, e.tfinger.y, width, height));
            break;
        case SDL_FINGERMOTION:
            pointer::Move(in, pointer::TouchToPixels(e.tfinger.x, e.tfinger.y, width, height));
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
