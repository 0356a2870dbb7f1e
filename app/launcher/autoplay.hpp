// A simple player that fires the gun by itself: the demo without a display, and a soak for
// testers. It reads the gun the way a person watches it, and taps through the host's input.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class Autoplay {
public:
    explicit Autoplay(int runs) : runsLeft_(runs) {}
    // Decides, before a frame runs, whether that frame gets a tap.
    void BeforeFrame(kb::Host& host);
    bool Finished() const { return runsLeft_ <= 0; }
    int RunsPlayed() const { return runsPlayed_; }

private:
    int runsLeft_;
    int runsPlayed_ = 0;
    double lastTap_ = -10;
    double endedAt_ = -1;
};

}  // namespace kickback
