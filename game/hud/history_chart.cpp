#include "game/hud/history_chart.hpp"

#include <algorithm>

#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {
constexpr float kStub = 0.04f;  // a run of 0 m still shows as a bar
}  // namespace

std::vector<ChartBar> ChartBars(const std::vector<HistoryEntry>& runs, size_t shown) {
    const size_t from = runs.size() > shown ? runs.size() - shown : 0;
    float tallest = 0;
    size_t best = from;
    for (size_t i = from; i < runs.size(); ++i) {
        if (runs[i].metres > tallest) {
            tallest = runs[i].metres;
            best = i;
        }
    }
    std::vector<ChartBar> bars;
    for (size_t i = from; i < runs.size(); ++i) {
        ChartBar bar;
        bar.height = tallest > 0 ? std::max(kStub, runs[i].metres / tallest) : kStub;
        bar.current = i + 1 == runs.size();
        bar.best = tallest > 0 && i == best;
        bar.daily = runs[i].daily;
        bar.metres = runs[i].metres;
        bars.push_back(bar);
    }
    return bars;
}

std::string RunBarLabel(const ChartBar& bar) {
    std::string text = bar.daily ? "DAILY " : "";
    return text + kb::FormatWhole(bar.metres) + "m";
}

void HistoryChart::OnFirstFrame() {
    // A replay keeps no history: its chart would show someone else's runs.
    RunDirector* director = RunDirector::Of(GetHost());
    std::vector<HistoryEntry> runs;
    if (!director || !director->ReplayPlanned()) runs = ReadHistory(BesideSave(kHistoryFile));
    std::vector<ChartBar> shown = ChartBars(runs, bars.size());
    if (shown.empty()) {
        Object().SetActive(false);
        return;
    }
    // The newest run stands at the right end, so that the chart fills from the right.
    const size_t offset = bars.size() - shown.size();
    if (bestMark) bestMark->SetActive(false);
    bool anyDaily = false;
    for (size_t i = 0; i < bars.size(); ++i) {
        kb::Image* img = bars[i].Get();
        if (!img) continue;
        if (i < offset) {
            img->Object().SetActive(false);
            continue;
        }
        const ChartBar& bar = shown[i - offset];
        img->Object().SetActive(true);
        img->color = bar.current ? kCurrent : (bar.best ? kBest : (bar.daily ? kDaily : kPlain));
        if (kb::Node* dot = img->GetNode().FindChild("Daily")) dot->Object().SetActive(bar.daily);
        anyDaily = anyDaily || bar.daily;
        kb::UiRect* rect = img->Object().Get<kb::UiRect>();
        if (!rect) continue;
        rect->sizeDelta.y = bar.height * maxHeight;
        if (bar.current && txtCurrent) {
            txtCurrent->SetText(RunBarLabel(bar));
            if (auto* label = txtCurrent->Object().Get<kb::UiRect>())
                label->anchoredPosition.x = rect->anchoredPosition.x;
        }
        if (bar.best && bestMark) {
            if (auto* mark = bestMark->Get<kb::UiRect>())
                mark->anchoredPosition = {rect->anchoredPosition.x,
                                          rect->anchoredPosition.y + rect->sizeDelta.y + 22};
            bestMark->SetActive(true);
        }
    }
    // The dot's meaning, once a dot is shown.
    if (caption) caption->SetText(anyDaily ? "LAST RUNS   \xE2\x97\x8F DAILY" : "LAST RUNS");
}

}  // namespace kickback
