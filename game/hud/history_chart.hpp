// The history at a glance, on the results panel: the latest runs as bars, oldest on the left,
// this run (the newest) highlighted and the best of them marked with a star. The runs are read
// from the history kept beside the save, which the run's end has just added to.
#pragma once

#include <string>
#include <vector>

#include "game/replay/beside_save.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Image;
class Text;
class UiRect;
}  // namespace kb

namespace kickback {

// Where each bar of a chart stands: its height from 0 to 1, and what it is.
struct ChartBar {
    float height = 0;
    bool current = false;  // this run
    bool best = false;     // the best of the shown runs
    bool daily = false;    // a run on the daily world
    float metres = 0;
    bool operator==(const ChartBar&) const = default;
};
// The last `shown` runs as bars: heights against the tallest, a low bar for 0 m.
std::vector<ChartBar> ChartBars(const std::vector<HistoryEntry>& runs, size_t shown);
// What stands under this run's bar: "312m", or "DAILY 312m" for a run on the daily world.
std::string RunBarLabel(const ChartBar& bar);

class HistoryChart : public kb::Behaviour {
public:
    // Set in the scene: one image per bar (left to right), each with a child "Daily" (the dot
    // that marks a daily run's bar), the star that marks the best bar, the label under this
    // run's bar that says its metres, and the caption under the chart.
    std::vector<kb::Ref<kb::Image>> bars;
    kb::Ref<kb::GameObject> bestMark;
    kb::Ref<kb::Text> txtCurrent;
    kb::Ref<kb::Text> caption;
    float maxHeight = 140;  // canvas units of a full bar

    void OnFirstFrame() override;

    static constexpr size_t kShown = 20;
    // Bar colours: this run, the best of the shown, a daily run (marked by its dot too), others.
    static constexpr kb::Color kCurrent = kb::Color::Rgb(0xffd23f);
    static constexpr kb::Color kBest = kb::Color::Rgb(0x4cd97b);
    static constexpr kb::Color kDaily = kb::Color::Rgb(0x45b8f0);
    static constexpr kb::Color kPlain = kb::Color::Rgb(0x5b7bb0);
};

}  // namespace kickback
