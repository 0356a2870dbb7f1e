// How a replay watched in a window ends: on a panel of its own (REPLAY AGAIN, LEAVE), never on
// the run's results panel, whose coins belong to the run that was played. A recording that stops
// before its run ended (a bug report's, cut where the game crashed) stands still at its last
// frame and says so.
#pragma once

#include "platform/host/host.hpp"

namespace kb {
class Text;
}

namespace kickback {

class ReplayEnd : public kb::Behaviour {
public:
    // Set in the scene: the panel (hidden until the replay is over), its line (the run's metres,
    // or kCutShort), and the run's results panel, which a replay keeps hidden.
    kb::Ref<kb::GameObject> panel;
    kb::Ref<kb::Text> txtResult;
    kb::Ref<kb::GameObject> results;

    // After the run's end, as long as the results panel would have waited.
    static constexpr float kAfterEnd = 0.25f;
    static constexpr const char* kCutShort = "the recording ends here";

    void OnCreate() override;
    void FrameTick() override;

    // Bound to the panel's buttons; the back key leaves too.
    void ReplayAgain();
    void Leave();

private:
    float sinceEnd_ = 0;
};

}  // namespace kickback
