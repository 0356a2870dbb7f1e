// Scales an element down, about its pivot, when its content would not fit in its parent's box:
// a grid laid out for the usual safe area that a screen with bands at both sides (or a small
// one) makes narrower than it. Never scales up.
#pragma once

#include "platform/host/host.hpp"

namespace kb {

class FitInParent : public Behaviour {
public:
    Vec2 content{0, 0};  // canvas units the content takes, margins included; 0: that way not held

    void OnFirstFrame() override { FrameTick(); }
    void FrameTick() override;
};

}  // namespace kb
