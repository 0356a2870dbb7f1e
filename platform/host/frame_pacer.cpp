#include "platform/host/frame_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

namespace {
// A displayed frame within this share of the display's period is that period: the display
// shows pictures at its own fixed rate, and what a clock reads around it (a wake-up, a
// present that returns early) is noise that would otherwise shake the picture.
constexpr double kPeriodTolerance = 0.25;
// How fast the learnt period follows the frames that match it, and after how many frames in a
// row that do not the display is taken to have changed rate.
constexpr double kPeriodFollow = 0.05;
constexpr int kNewRateAfter = 8;
// Game time this close to a whole logic frame is that frame, in logic frames: a display at a
// multiple of the logic rate (a 59.94 Hz panel) then stays one logic frame a picture, instead of
// drifting across a frame's edge and owing 0, then 2.
constexpr double kFrameSnap = 0.03;
}  // namespace

void FramePacer::Restart() {
    started_ = false;
    ahead_ = 0;
    strange_ = 0;
}

int FramePacer::Owe(double realSeconds) {
    const double frame = kLogicFrameSeconds;
    if (!started_ || !std::isfinite(realSeconds) || realSeconds < 0) {
        started_ = started_ && std::isfinite(realSeconds) && realSeconds >= 0;
        if (!started_) {
            started_ = true;
            ahead_ = 0;
            fraction_ = 1;
            return 1;
        }
    }
    double dt = std::min(realSeconds, kMostOwedSeconds);
    if (period_ > 0 && std::fabs(dt - period_) <= kPeriodTolerance * period_) {
        period_ += (dt - period_) * kPeriodFollow;
        dt = period_;
        strange_ = 0;
    } else if (period_ <= 0 || ++strange_ >= kNewRateAfter) {
        period_ = dt;
        strange_ = 0;
    }

    ahead_ -= dt;
    const double inFrames = ahead_ / frame;
    const double whole = std::round(inFrames);
    if (std::fabs(inFrames - whole) < kFrameSnap) ahead_ = whole * frame;
    int owed = 0;
    if (ahead_ < 0) {
        owed = static_cast<int>(std::ceil(-ahead_ / frame - 1e-9));
        ahead_ += owed * frame;
    }
    ahead_ = std::clamp(ahead_, 0.0, frame);
    fraction_ = static_cast<float>(1.0 - ahead_ / frame);
    return owed;
}

bool FramePacer::DisplayFrame(Host& host, double realSeconds, const std::function<bool()>& before) {
    const int owed = Owe(realSeconds);
    for (int i = 0; i < owed; ++i) {
        if (before && !before()) return false;
        host.RunLogicFrame(kLogicFrameSeconds);
    }
    host.DrawFrame(fraction_);
    return true;
}

}  // namespace kb
