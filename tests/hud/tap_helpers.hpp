// Taps as a player makes them: through the pointer, at the place a button is drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/support/test_game.hpp"

namespace kickback::hudtest {

// The window pixel at the middle of an element, or (-1, -1) when it is not under a canvas.
inline kb::Vec2 PixelsOf(const kb::GameObject& o) {
    const kb::Canvas* canvas = nullptr;
    for (const kb::Node* n = &o.GetNode(); n && !canvas; n = n->Parent())
        canvas = n->Object().Get<kb::Canvas>();
    if (!canvas) return {-1, -1};
    kb::UiBox box = kb::CanvasBoxOf(o.GetNode());
    kb::Vec2 c = (box.min + box.max) * 0.5f;
    float s = canvas->Scale();
    return {c.x * s, static_cast<float>(canvas->ScreenSize().height) - c.y * s};
}

// A press and release at a window pixel, in one frame.
inline void TapAt(TestGame& game, kb::Vec2 pixels) {
    game.Host().Input().pointerPixels = pixels;
    game.Host().Input().pointerDown = true;
    game.RunFrames(1);
}

// Taps the middle of the active object of that name; fails the test when there is none.
inline void TapOn(TestGame& game, const std::string& name) {
    kb::GameObject* o = game.Find(name);
    ASSERT_NE(o, nullptr) << name << " is not on screen";
    TapAt(game, PixelsOf(*o));
}

}  // namespace kickback::hudtest
