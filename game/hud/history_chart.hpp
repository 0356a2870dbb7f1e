// The history at a glance, on the results panel: the latest runs as bars, oldest on the left,
// this run (the newest) highlighted and the best of them marked with a star. The runs are read
// from the history kept beside the save, which the run's end has just added to.
#pragma once

#include <vector>

#include "game/replay/beside_save.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Image;
class UiRect;
}  // namespace kb

namespace kickback {

// Where each bar of a chart stands: its height from 0 to 1, and what it is.
struct ChartBar {
    float height = 0;
    bool current = false;  // this run
    bool best = false;     // the best of the shown runs
    bool operator==(const ChartBar&) const = default;
};
// The last `shown` runs as bars: heights against the tallest, a low bar for 0 m.
std::vector<ChartBar> ChartBars(const std::vector<HistoryEntry>& runs, size_t shown);

class HistoryChart : public kb::Behaviour {
public:
    // Set in the scene: one image per bar (left to right), the star that marks the best bar.
    std::vector<kb::Ref<kb::Image>> bars;
    kb::Ref<kb::GameObject> bestMark;
    float maxHeight = 140;  // canvas units of a full bar

    void OnFirstFrame() override;

    static constexpr size_t kShown = 20;
};

}  // namespace kickback
