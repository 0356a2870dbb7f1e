// The frame pacer: the one loop shape of every device that shows the game. Logic runs in fixed
// frames (kLogicFrameSeconds) and the display at its own rate (60, 90, 120, 144 Hz, or late):
// on each displayed frame the pacer runs the logic frames that real time owes, then draws once,
// with the world shown between the last two logic frames where real time stands.
//
// The logic leads real time by less than one frame, and the picture is the world at real time:
// at 60 Hz every picture is the newest logic frame, at 120 Hz every other picture lies halfway
// to it. A late display frame runs the two or three logic frames it owes and still draws once.
// After a stall (a dragged window, a debugger, a hidden page) the game goes on from where it was
// rather than racing through the missed time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/host/host.hpp"

namespace kb {

class FramePacer {
public:
    // Longest real time one displayed frame may owe; anything beyond is dropped.
    static constexpr double kMostOwedSeconds = 0.25;

    // A displayed frame `realSeconds` after the previous one: how many logic frames to run now.
    // The first call (or one after Restart) owes one frame whatever it is given.
    int Owe(double realSeconds);
    // Where the picture after those frames stands, from the pose before the newest logic frame
    // (0) to the newest logic frame itself (1).
    float Fraction() const { return fraction_; }

    // One displayed frame on `host`: the owed logic frames, each after `before` (which may end
    // the session by returning false: then nothing more runs, not even the picture), then one
    // picture. Returns false when `before` ended it.
    bool DisplayFrame(Host& host, double realSeconds, const std::function<bool()>& before = {});

    // The display was away (a hidden page, a minimised window): the next frame starts afresh.
    void Restart();

    // The display's frame time as the pacer has learnt it (0 until it has).
    double DisplayPeriod() const { return period_; }

private:
    double ahead_ = 0;   // game time run beyond real time, seconds (0 up to one logic frame)
    double period_ = 0;  // the display's usual frame time
    int strange_ = 0;    // displayed frames in a row far from that period
    bool started_ = false;
    float fraction_ = 1;
};

}  // namespace kb
