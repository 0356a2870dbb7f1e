// How many drawing-buffer pixels a device draws per layout (CSS) pixel: its own pixel ratio while
// it can afford it. When the game's own work per displayed frame stays over its budget for a
// second, one step down (3 -> 2 -> 1.5, the steps below the device's ratio); when the work has
// room for the pixels the step up adds, for a while, one step back up. The room and the waits
// make it settle: a step up that had to be taken back soon after makes the next wait longer.
//
// The browser build keeps it (app/web); anything that measures its frames can.
#pragma once

#include <cstddef>
#include <vector>

namespace kb {

class DrawScale {
public:
    // A share of the display's frame time that the game's work may take.
    static constexpr double kBudgetShare = 0.75;
    // The frames are judged a second at a time (real seconds). A second whose work averages
    // over budget: one step down.
    static constexpr double kOverSeconds = 1.0;
    // This many seconds in a row whose work, grown by the pixels the step up adds, averages
    // within the budget: one step up. Doubled (up to kMostRecoverSeconds) when the step up
    // before was taken back within kFlipSeconds.
    static constexpr double kRecoverSeconds = 3.0;
    static constexpr double kMostRecoverSeconds = 60.0;
    static constexpr double kFlipSeconds = 10.0;
    // After a change, the frames of this long are not counted (the new buffer, text drawn again);
    // after the start, those of kStartSeconds (the first scene's pictures made).
    static constexpr double kSettleSeconds = 0.25;
    static constexpr double kStartSeconds = 1.0;
    // The steps below a device's own ratio.
    static constexpr double kSteps[] = {2.0, 1.5};

    // Starts at the device's own pixel ratio.
    explicit DrawScale(double deviceRatio);
    // Always `ratio` (the page was asked for one: ?scale=N).
    static DrawScale Pinned(double ratio);

    double Scale() const { return steps_[level_]; }
    bool IsPinned() const { return pinned_; }

    // One displayed frame: the game's work on it and the display's frame time, and the real time
    // since the frame before (all seconds). True when Scale() changed.
    bool Frame(double workSeconds, double periodSeconds, double sinceLastSeconds);

    // The device's own ratio changed (another screen, a zoom): the steps follow it; at the top
    // the scale is the new ratio, further down it keeps its step where that still lies below.
    // True when Scale() changed.
    bool SetDeviceRatio(double deviceRatio);

    // The scale steps of a device ratio, highest first.
    static std::vector<double> StepsOf(double deviceRatio);

private:
    // Frames counted since a window began: real time, the work and the budget summed.
    struct Window {
        double seconds = 0, work = 0, budget = 0;
        void Add(double dt, double w, double b) {
            seconds += dt;
            work += w;
            budget += b;
        }
    };
    void Changed();

    std::vector<double> steps_;
    std::size_t level_ = 0;  // index into steps_
    bool pinned_ = false;
    Window second_;                  // the second under way
    double room_ = 0;                // seconds in a row with room for the step up
    double settle_ = kStartSeconds;  // real seconds of frames left to not count
    double clock_ = 0;               // real seconds since start
    double lastUp_ = -1e9;           // when the last step up was taken
    double recoverWait_ = kRecoverSeconds;
};

}  // namespace kb
