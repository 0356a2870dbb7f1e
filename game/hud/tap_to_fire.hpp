// A first-time player's hint: until the first shot of the very first run of a new record, a short
// prompt pulses beside the hanging gun. No later run shows it.
#pragma once

#include "platform/host/host.hpp"

namespace kb {
class Camera;
class Canvas;
class UiRect;
}  // namespace kb

namespace kickback {

class TapToFire : public kb::Behaviour {
public:
    // Set in the scene: the prompt's rectangle, anchored at the canvas's bottom-left corner.
    kb::Ref<kb::UiRect> prompt;
    // Canvas units from the gun's centre to the prompt's left edge, and down to its middle: beside
    // the gun and a little below it, since the gun hangs high and the progress strip holds the
    // top of the view.
    float gap = 120;
    float drop = 120;

    void OnCreate() override;
    void FrameTick() override;

    // A record that has never played a run: no best distance and no gun played yet.
    static bool FirstRun();

private:
    bool show_ = false;
    // Found once: a search of the scene every frame would cost more than the prompt itself.
    kb::Ref<kb::GameObject> gun_;
    kb::Ref<kb::Camera> camera_;
    kb::Ref<kb::Canvas> canvas_;
};

}  // namespace kickback
