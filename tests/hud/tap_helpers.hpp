// Taps as a player makes them: through the pointer, at the place a button is drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/canvas.hpp"
#include "tests/support/test_game.hpp"

namespace kickback::hudtest {

// The window pixel at the middle of an element as it is drawn, or (-1, -1) when it is not on
// screen.
inline kb::Vec2 PixelsOf(const kb::GameObject& o) {
    return kb::Canvas::ScreenCentreOf(o).value_or(kb::Vec2{-1, -1});
}

// A press and release at a window pixel, in one frame.
inline void TapAt(TestGame& game, kb::Vec2 pixels) {
    game.Host().Input().pointerPixels = pixels;
    game.Host().Input().pointerDown = true;
    game.RunFrames(1);
}

// The active object at a path of names ("Update0/BtnBuy"), or nullptr.
inline kb::GameObject* FindPath(TestGame& game, const std::string& path) {
    return game.Host().FindPath(path);
}

// Taps the middle of the active object at that path; fails the test when there is none.
inline void TapOn(TestGame& game, const std::string& path) {
    kb::GameObject* o = FindPath(game, path);
    ASSERT_NE(o, nullptr) << path << " is not on screen";
    TapAt(game, PixelsOf(*o));
}

}  // namespace kickback::hudtest
