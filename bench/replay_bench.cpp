// What a replay from anywhere can cost: the slowest recordings the reader accepts, crafted to
// its bounds, played as a headless replay plays them, in wall time per recorded frame, beside a
// run the bot really played. Each prints `us_per_frame` and `of_real_time` (the replay's wall
// time over the run's own length, frames / 60 s); the goal is a cost in proportion to the frames
// and never above the run itself (of_real_time < 1).
//
//   kickback_bench --benchmark_filter=Replay
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/playback.hpp"
#include "bench/headless_game.hpp"
#include "game/replay/run_director.hpp"
#include "game/replay/run_file.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using kickback::RunRecord;

// A recording as the reader takes it: this build's, cut at `frames` so that it plays them all.
RunRecord Crafted(uint32_t frames) {
    RunRecord r;
    r.platform = kickback::ThisPlatform();
    r.version = kickback::ThisVersion();
    r.seed = 1;
    r.frames = frames;
    return r;
}

const std::vector<std::pair<const char*, std::function<void(RunRecord&)>>>& Cases() {
    static const std::vector<std::pair<const char*, std::function<void(RunRecord&)>>> cases = {
        {"hanging", [](RunRecord&) {}},
        {"clock_at_its_bound", [](RunRecord& r) { r.startTime = kickback::kMaxStartTime; }},
        {"press_every_frame_int_max_bullets",
         [](RunRecord& r) {
             r.updates[0] = std::numeric_limits<int32_t>::max();
             for (uint32_t f = 0; f < r.frames; ++f)
                 r.presses.push_back(f);
         }},
        {"press_every_frame_int_max_power",
         [](RunRecord& r) {
             r.updates[0] = std::numeric_limits<int32_t>::max();
             r.updates[1] = r.updates[2] = r.updates[3] = std::numeric_limits<int32_t>::max();
             for (uint32_t f = 0; f < r.frames; ++f)
                 r.presses.push_back(f);
         }},
        {"pause_every_other_frame",
         [](RunRecord& r) {
             for (uint32_t f = 1; f + 1 < r.frames; f += 2)
                 r.pauses.push_back({f, 1});
         }},
        {"view_change_every_frame",
         [](RunRecord& r) {
             for (uint32_t f = 1; f < r.frames; ++f)
                 r.views.push_back({f, static_cast<uint16_t>(f % 2 ? 1280 : 1920), 720});
         }},
    };
    return cases;
}

// Per frame played (a crafted run that ends early, behind the view's edge, stops there).
void Report(benchmark::State& state, double seconds, uint32_t framesRun) {
    state.SetIterationTime(seconds);
    state.counters["frames"] = framesRun;
    state.counters["us_per_frame"] = seconds / framesRun * 1e6;
    state.counters["of_real_time"] = seconds / (framesRun / 60.0);
}

// Args: the case, and the frames it records.
void BM_ReplayCrafted(benchmark::State& state) {
    const auto& [name, edit] = Cases()[static_cast<size_t>(state.range(0))];
    RunRecord run = Crafted(static_cast<uint32_t>(state.range(1)));
    edit(run);
    // Played only as the reader accepts it.
    kickback::RunDecode accepted = kickback::DecodeRun(kickback::EncodeRun(run));
    if (!accepted.run) {
        state.SkipWithError(accepted.error.c_str());
        return;
    }
    state.SetLabel(name);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kickback::PlayBackResult back = kickback::PlayBack(*accepted.run);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        Report(state, s, back.framesRun);
    }
}
void CraftedArgs(benchmark::internal::Benchmark* b) {
    for (int64_t c = 0; c < static_cast<int64_t>(Cases().size()); ++c)
        b->Args({c, 36000});  // ten minutes
    b->Args({0, kickback::kMaxRunFrames});
    b->Args({2, kickback::kMaxRunFrames});  // the slowest, to the longest a replay holds
}
BENCHMARK(BM_ReplayCrafted)
    ->Apply(CraftedArgs)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The longest of the runs a seeded bot session plays, replayed.
void BM_ReplayPlayedRun(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kb-bench-replay";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kb::SetPersistentDataPath(dir.string());
    RunRecord longest;
    {
        kb::Host host(kb::HostConfig{.seed = 1});
        kickback::InstallGame(host, bench::HeadlessSetup(true));
        if (auto* r = host.FindService<kb::Renderer>()) r->SetDrawing(false);
        kickback::RunDirector::Of(host)->onRunEnded = [&](const RunRecord& r) {
            if (r.frames > longest.frames) longest = r;
        };
        host.LoadSceneNow(kickback::kFirstScene);
        kickback::Autoplay bot(static_cast<int>(state.range(0)));
        while (!bot.Finished() && !bot.Stuck()) {
            bot.BeforeFrame(host);
            host.RunFrame(1.0f / 60.0f);
        }
    }
    std::filesystem::remove_all(dir);
    kb::SetPersistentDataPath("");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kickback::PlayBackResult back = kickback::PlayBack(longest);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!back.outcome || !back.outcome->matched) state.SkipWithError("did not replay");
        Report(state, s, back.framesRun);
    }
}
BENCHMARK(BM_ReplayPlayedRun)
    ->Arg(20)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
