#include "platform/host/draw_scale.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kb {

namespace {
// A frame's real time counts up to this much: after a stall (a hidden page) the timers go on
// from where they were, not a stall's worth further.
constexpr double kLongestFrame = 0.25;

bool Usable(double ratio) {
    return std::isfinite(ratio) && ratio > 0;
}
}  // namespace

std::vector<double> DrawScale::StepsOf(double deviceRatio) {
    const double top = Usable(deviceRatio) ? deviceRatio : 1.0;
    std::vector<double> steps{top};
    // A step only where it draws clearly fewer pixels than the one above it.
    for (double s : kSteps)
        if (s < steps.back() - 0.05) steps.push_back(s);
    return steps;
}

DrawScale::DrawScale(double deviceRatio) : steps_(StepsOf(deviceRatio)) {}

DrawScale DrawScale::Pinned(double ratio) {
    DrawScale d(ratio);
    d.steps_.resize(1);
    d.pinned_ = true;
    return d;
}

void DrawScale::Changed() {
    second_ = {};
    room_ = 0;
    settle_ = kSettleSeconds;
}

bool DrawScale::SetDeviceRatio(double deviceRatio) {
    if (pinned_ || !Usable(deviceRatio) || deviceRatio == steps_.front()) return false;
    const double before = Scale();
    const bool atTop = level_ == 0;
    steps_ = StepsOf(deviceRatio);
    level_ = 0;
    if (!atTop)
        while (level_ + 1 < steps_.size() && steps_[level_] > before + 1e-9)
            ++level_;
    if (Scale() == before) return false;
    Changed();
    return true;
}

bool DrawScale::Frame(double workSeconds, double periodSeconds, double sinceLastSeconds) {
    if (pinned_ || steps_.size() < 2) return false;
    if (!std::isfinite(workSeconds) || workSeconds < 0 || !(periodSeconds > 0) ||
        !std::isfinite(periodSeconds) || !std::isfinite(sinceLastSeconds) || sinceLastSeconds < 0)
        return false;
    const double dt = std::min(sinceLastSeconds, kLongestFrame);
    clock_ += dt;
    if (settle_ > 0) {
        settle_ -= dt;
        return false;
    }
    // Whole seconds of frames, each judged by its average: one long frame (a scene loading)
    // among ordinary ones is not a slow second, and a slowed CPU's frames, fast and slow by
    // turns, are.
    second_.Add(dt, workSeconds, kBudgetShare * periodSeconds);
    if (second_.seconds < kOverSeconds) return false;
    const Window s = std::exchange(second_, {});
    if (s.work > s.budget) {
        room_ = 0;
        if (level_ + 1 >= steps_.size()) return false;
        ++level_;
        // A step up taken back soon after: the next one waits longer.
        if (clock_ - lastUp_ < kFlipSeconds)
            recoverWait_ = std::min(recoverWait_ * 2, kMostRecoverSeconds);
        Changed();
        return true;
    }
    if (level_ == 0) return false;
    // Room for the step up: the work as it would be with the pixels that step adds (as if all of
    // it grew with them) still inside the budget, for as long as the wait.
    const double grow = steps_[level_ - 1] / steps_[level_];
    if (s.work * grow * grow > s.budget) {
        room_ = 0;
        return false;
    }
    room_ += s.seconds;
    if (room_ < recoverWait_ - 1e-9) return false;
    --level_;
    lastUp_ = clock_;
    Changed();
    return true;
}

}  // namespace kb
