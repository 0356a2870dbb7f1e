// A first-time player's hint: until the first shot of the very first run of a new record, a short
// prompt pulses beside the hanging gun. No later run shows it.
#pragma once

#include "platform/host/host.hpp"

namespace kb {
class UiRect;
}

namespace kickback {

class TapToFire : public kb::Behaviour {
public:
    // Set in the scene: the prompt's rectangle, anchored at the canvas's bottom-left corner.
    kb::Ref<kb::UiRect> prompt;
    // Canvas units between the gun's centre and the prompt's left edge.
    float gap = 140;

    void OnCreate() override;
    void FrameTick() override;

    // A record that has never played a run: no best distance and no gun played yet.
    static bool FirstRun();

private:
    bool show_ = false;
};

}  // namespace kickback
