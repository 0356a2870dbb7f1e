// A drawn frame of the results panel while its coins figure changes every frame: at an ordinary
// balance, which fits its box, and at the largest, which is shrunk to fit (a few more text
// pictures a frame while the count runs).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/headless_game.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/text.hpp"

namespace {

void RunCountFrames(benchmark::State& state, int64_t from) {
    kb::Host host;
    bench::LoadHeadlessGame(host, true);
    for (int i = 0; i < 60; ++i)
        host.RunFrame(1.0f / 60.0f);
    kickback::GameManager::instance->GameOver();
    for (int i = 0; i < 150; ++i)
        host.RunFrame(1.0f / 60.0f);  // the panel is up and its own count is over
    kb::GameObject* panel = host.Find("GameOver");
    kb::Text* coins = panel ? panel->Get<kickback::GameOverScript>()->txtMonedas.Get() : nullptr;
    int64_t n = from;
    for (auto _ : state) {
        if (coins) coins->SetText(std::to_string(n--));
        host.RunFrame(1.0f / 60.0f);
    }
}

void BM_ResultsCountDrawnOrdinary(benchmark::State& state) {
    RunCountFrames(state, 9999);
}
BENCHMARK(BM_ResultsCountDrawnOrdinary);

void BM_ResultsCountDrawnLargest(benchmark::State& state) {
    RunCountFrames(state, 2147483647);
}
BENCHMARK(BM_ResultsCountDrawnLargest);

}  // namespace
