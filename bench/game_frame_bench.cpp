// A whole frame of a run: the game's behaviours, physics and drawing into the software backend.
#include <benchmark/benchmark.h>

#include "game/scenes/setup.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"

namespace {

void RunGameFrames(benchmark::State& state, bool draw) {
    kb::SetPersistentDataPath("/tmp/kickback-bench");  // no save is made in these frames
    kb::Host host;
    kickback::GameSetup setup;
    setup.headless = true;
    setup.draw = true;
    setup.audio = std::make_shared<kb::NullAudioBackend>();
    kickback::InstallGame(host, setup);
    host.FindService<kb::Renderer>()->SetDrawing(draw);
    host.LoadSceneNow("Game");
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

}  // namespace
