// The primary pointer: how presses, releases and moves become the host's input state.
#pragma once

#include "platform/host/input_state.hpp"

namespace kb::pointer {

inline void Press(InputState& in, Vec2 pixels) {
    in.pointerPixels = pixels;
    // A press while already held (a second finger, or space while the mouse is down) is not a
    // new press of the primary pointer.
    if (!in.pointerHeld) in.pointerDown = true;
    in.pointerHeld = true;
}

inline void Release(InputState& in, Vec2 pixels) {
    in.pointerPixels = pixels;
    if (in.pointerHeld) in.pointerUp = true;
    in.pointerHeld = false;
}

inline void Move(InputState& in, Vec2 pixels) {
    in.pointerPixels = pixels;
}

// A key that stands in for a tap (space on desktop): a press and a release where the pointer is.
inline void KeyPress(InputState& in) {
    Press(in, in.pointerPixels);
}
inline void KeyRelease(InputState& in) {
    Release(in, in.pointerPixels);
}

// A touch position comes normalised to the window (0..1).
inline Vec2 TouchToPixels(float nx, float ny, int width, int height) {
    return {nx * static_cast<float>(width), ny * static_cast<float>(height)};
}

}  // namespace kb::pointer
