// Host overhead per frame: the loop itself, with many behaviours that do nothing.
#include <benchmark/benchmark.h>

#include "platform/host/host.hpp"

namespace {

// Overrides nothing, so the frames timed with it hold the host's own work and no behaviour code.
class Idle : public kb::Behaviour {};

class Ticker : public kb::Behaviour {
public:
    void FrameTick() override { ++ticks; }
    void PhysicsTick() override { ++ticks; }
    int ticks = 0;
};

void BM_HostFrameIdleBehaviours(benchmark::State& state) {
    kb::Host host;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        host.Create("idle").Add<Idle>();
    // One untimed frame first, so that work done only on the first frame after creation stays out
    // of the measured loop.
    host.RunFrame(1.0f / 60.0f);
    for (auto _ : state)
        host.RunFrame(1.0f / 60.0f);
    // An item is one behaviour for one frame: 1000 behaviours over 500 iterations count as 500,000
    // items.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostFrameIdleBehaviours)->Arg(1000);

void BM_HostFrameTickingBehavioursUnderParents(benchmark::State& state) {
    kb::Host host;
    const int n = static_cast<int>(state.range(0));
    kb::GameObject& root = host.Create("root");
    // Each object hangs directly from `root`, so the tree is wide but only one level deep below
    // it.
    for (int i = 0; i < n; ++i)
        host.Create("t", &root.GetNode()).Add<Ticker>();
    host.RunFrame(1.0f / 60.0f);
    for (auto _ : state)
        host.RunFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostFrameTickingBehavioursUnderParents)->Arg(1000);

class Spinner : public kb::Behaviour {
public:
    // Never finishes: each resumption goes once round the loop and suspends again, so the number
    // of live routines stays at `n` for the whole measurement.
    kb::Routine Loop() {
        for (;;)
            co_await kb::NextFrame{};
    }
};

void BM_HostFrameRoutines(benchmark::State& state) {
    kb::Host host;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& s = host.Create("s").Add<Spinner>();
        s.StartRoutine("loop", s.Loop());
    }
    host.RunFrame(1.0f / 60.0f);
    for (auto _ : state)
        host.RunFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HostFrameRoutines)->Arg(1000);

}  // namespace
