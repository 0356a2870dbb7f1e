// What the ghost of the best flight costs a frame: its own frame tick (the pose looked up in the
// recorded track), and whole drawn frames of a run with the ghost and without it. The budget is
// 5 % of a 60 Hz frame, 833 us.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/headless_game.hpp"
#include "game/replay/ghost_script.hpp"
#include "game/replay/run_director.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"

namespace {

const char* kFolder = "/tmp/kickback-ghost-bench";

// A best run beside the save: three shots, flown to its end.
void RecordBestRun() {
    std::filesystem::remove_all(kFolder);
    std::filesystem::create_directories(kFolder);
    kb::SetPersistentDataPath(kFolder);
    kb::Host host(kb::HostConfig{.seed = 5});
    kickback::InstallGame(host, bench::HeadlessSetup(false));
    host.LoadSceneNow("Game");
    auto* director = kickback::RunDirector::Of(host);
    for (int f = 0; f < 60 * 60 && !director->Recording().ended; ++f) {
        if (f == 40 || f == 75 || f == 110) host.Input().pointerDown = true;
        host.RunFrame(1.0f / 60.0f);
    }
}

struct GhostRun {
    kb::Host host;
    explicit GhostRun(bool ghost, bool draw) {
        kb::SetPersistentDataPath(kFolder);
        kickback::InstallGame(host, bench::HeadlessSetup(true));
        kickback::RunDirector::Of(host)->SetGhostOn(ghost);
        host.FindService<kb::Renderer>()->SetDrawing(draw);
        host.LoadSceneNow("Game");
        host.Input().pointerDown = true;  // the gun flies too, so both are in view
        for (int i = 0; i < 60; ++i)
            host.RunFrame(1.0f / 60.0f);
    }
};

void BM_GhostFrameTick(benchmark::State& state) {
    RecordBestRun();
    GhostRun run(true, false);
    auto* ghost = run.host.Find("Ghost")->Get<kickback::GhostScript>();
    for (auto _ : state)
        ghost->FrameTick();
}
BENCHMARK(BM_GhostFrameTick);

void DrawnFrames(benchmark::State& state, bool ghost) {
    RecordBestRun();
    GhostRun run(ghost, true);
    for (auto _ : state)
        run.host.RunFrame(1.0f / 60.0f);
}

void BM_RunFrameDrawnWithGhost(benchmark::State& state) {
    DrawnFrames(state, true);
}
BENCHMARK(BM_RunFrameDrawnWithGhost);

void BM_RunFrameDrawnWithoutGhost(benchmark::State& state) {
    DrawnFrames(state, false);
}
BENCHMARK(BM_RunFrameDrawnWithoutGhost);

}  // namespace
