// A whole frame of a run: the game's behaviours, physics and drawing into the software backend;
// and the throw preview's look-ahead, which a drawn frame adds to it while the gun flies.
#include <benchmark/benchmark.h>

#include "bench/headless_game.hpp"
#include "game/run/gun_rules.hpp"
#include "game/run/player_script.hpp"
#include "game/run/throw_preview.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"

namespace {

void RunGameFrames(benchmark::State& state, bool draw) {
    kb::Host host;
    bench::LoadHeadlessGame(host, true);
    host.FindService<kb::Renderer>()->SetDrawing(draw);
    for (int i = 0; i < 300; ++i)
        host.RunFrame(1.0f / 60.0f);  // past the intro
    for (auto _ : state)
        host.RunFrame(1.0f / 60.0f);
}

void BM_GameFrameWithoutDrawing(benchmark::State& state) {
    RunGameFrames(state, false);
}
BENCHMARK(BM_GameFrameWithoutDrawing);

void BM_GameFrameDrawn1280x720(benchmark::State& state) {
    RunGameFrames(state, true);
}
BENCHMARK(BM_GameFrameDrawn1280x720);

// The gun a reaction time ahead, in a bare copy of it and the ground near it, as the throw preview
// looks at it every drawn frame of a flight: sampled along a real tumble over the ground (the
// game runs on between samples, untimed). Goal: under 1 % of a 60 Hz frame (167 us; about 25 us
// here).
void BM_ThrowLookAhead(benchmark::State& state) {
    kb::Host host;
    bench::LoadHeadlessGame(host, false);
    for (int i = 0; i < 90; ++i)
        host.RunFrame(1.0f / 60.0f);
    host.Input().pointerDown = true;  // the first shot
    host.RunFrame(1.0f / 60.0f);
    host.Input().pointerDown = false;
    auto& world = *host.FindService<kb::PhysicsWorld>();
    kb::GameObject* gun = host.FindWithTag("Player");
    auto* player = gun ? gun->Get<kickback::PlayerScript>() : nullptr;
    if (!player || !player->myBody) {
        state.SkipWithError("no gun in flight");
        return;
    }
    const int32_t limit = player->angularSpeedLimit;
    const float step = 1.0f / 60.0f;
    int sample = 0;
    for (auto _ : state) {
        if (++sample % 8 == 0) {
            state.PauseTiming();
            player->totBullets = 3;
            host.RunFrame(step);
            state.ResumeTiming();
        }
        auto ahead = world.LookAhead(*player->myBody, kickback::ThrowPreview::LeadSteps(step), step,
                                     [limit](kb::PhysicsWorld::Motion& m) {
                                         kickback::gun::LimitSpin(m.angularVelocity, limit);
                                         kickback::gun::KeepSpinning(m.velocity, m.angularVelocity,
                                                                     m.position.y);
                                     });
        benchmark::DoNotOptimize(ahead);
    }
}
BENCHMARK(BM_ThrowLookAhead)->Unit(benchmark::kMicrosecond);

}  // namespace
