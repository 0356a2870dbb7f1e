// Frame times from the browser's animation-frame timestamps.
#pragma once

#include <cmath>

namespace kb::web {

// The browser calls us once per displayed frame with its own clock (milliseconds). A hidden tab
// gets no frames at all, so the first frame back arrives seconds or hours later; the game must
// not see that gap as play, any more than a phone app sees the time it spent paused. Such gaps
// and any step backwards (a clock the browser re-based) become one ordinary frame.
class FrameClock {
public:
    // Longest frame passed on as it is; a longer gap counts as a pause.
    static constexpr double kMaxFrameMs = 100.0;
    // What a first frame, or one after a pause, counts as.
    static constexpr double kNominalFrameMs = 1000.0 / 60.0;

    // Seconds since the previous call.
    float Tick(double nowMs) {
        double dt = kNominalFrameMs;
        if (started_ && std::isfinite(nowMs)) {
            double gap = nowMs - lastMs_;
            if (gap > 0 && gap <= kMaxFrameMs) dt = gap;
        }
        if (std::isfinite(nowMs)) lastMs_ = nowMs;
        started_ = true;
        return static_cast<float>(dt / 1000.0);
    }

    // The loop was stopped (the page hidden): the next frame counts as a first one, however
    // soon it comes.
    void Restart() { started_ = false; }

private:
    bool started_ = false;
    double lastMs_ = 0;
};

}  // namespace kb::web
