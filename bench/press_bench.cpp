// One press in the armory, the busiest screen of buttons: the frame with a tap on its background
// against the same frame without one. The difference is what deciding a press costs.
#include <benchmark/benchmark.h>

#include "bench/headless_game.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"

namespace {

void RunArmoryFrames(benchmark::State& state, bool press) {
    kb::Host host;
    bench::LoadHeadlessGame(host, true, "Shop");
    host.FindService<kb::Renderer>()->SetDrawing(false);
    for (int i = 0; i < 120; ++i)
        host.RunFrame(1.0f / 60.0f);  // past the opening cover
    int buttons = 0;
    for (const auto& o : host.Objects())
        if (o->ActiveInHierarchy() && o->Get<kb::Button>()) ++buttons;
    if (auto* hit = kb::Canvas::RaycastTopmost(host, {4, 4})) state.SetLabel(hit->Name());
    for (auto _ : state) {
        // A scripted tap: a whole click in one frame, on the background between the cards.
        if (press) {
            host.Input().pointerPixels = {4, 4};
            host.Input().pointerDown = true;
        }
        host.RunFrame(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(host.ObjectCount());
    state.counters["live_buttons"] = buttons;
}

void BM_ArmoryFrameWithoutPress(benchmark::State& state) {
    RunArmoryFrames(state, false);
}
BENCHMARK(BM_ArmoryFrameWithoutPress);

void BM_ArmoryFrameWithPress(benchmark::State& state) {
    RunArmoryFrames(state, true);
}
BENCHMARK(BM_ArmoryFrameWithPress);

}  // namespace
