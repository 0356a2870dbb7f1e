// A scene load, as the player waits for it between COLLECT or PLAY and the next screen: the
// scene before it destroyed and the next one built, with the headless game's renderer. Each load
// follows one frame of the scene before (untimed), as in play.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/headless_game.hpp"

namespace {

void LoadScene(benchmark::State& state, const std::string& scene) {
    kb::Host host;
    bench::LoadHeadlessGame(host, true, scene);
    host.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        host.LoadSceneNow(scene);
        state.PauseTiming();
        host.RunFrame(1.0f / 60.0f);
        state.ResumeTiming();
    }
}

void BM_SceneLoadGame(benchmark::State& state) {
    LoadScene(state, "Game");
}
BENCHMARK(BM_SceneLoadGame)->Unit(benchmark::kMicrosecond);

void BM_SceneLoadUpdate(benchmark::State& state) {
    LoadScene(state, "Update");
}
BENCHMARK(BM_SceneLoadUpdate)->Unit(benchmark::kMicrosecond);

void BM_SceneLoadShop(benchmark::State& state) {
    LoadScene(state, "Shop");
}
BENCHMARK(BM_SceneLoadShop)->Unit(benchmark::kMicrosecond);

}  // namespace
