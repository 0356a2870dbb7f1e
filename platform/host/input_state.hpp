// What the player did this frame. Filled by the window backend (or the bot, a replay, a test)
// before the frame's press is decided; read by the press dispatcher
// (platform/ui/press_dispatcher.hpp), which game code asks instead.
#pragma once

#include "platform/host/math.hpp"

namespace kb {

struct InputState {
    // The primary pointer (touch, left mouse button; space bar on desktop) went down this frame.
    bool pointerDown = false;
    // It is held down now.
    bool pointerHeld = false;
    // The pointer went up this frame.
    bool pointerUp = false;
    // Pointer position in window pixels, y down from the top-left corner.
    Vec2 pointerPixels;
    bool backPressed = false;  // Esc / Android back
    // The window lost the focus or was hidden this frame, or the app went to the background.
    bool focusLost = false;

    // Clears the per-frame edges; held state and position persist.
    void BeginFrame() { pointerDown = pointerUp = backPressed = focusLost = false; }
};

}  // namespace kb
