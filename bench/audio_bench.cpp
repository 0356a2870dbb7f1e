// Start-up cost of the game's sounds: every clip is synthesised before the first scene.
#include <benchmark/benchmark.h>

#include "game/sounds/game_clips.hpp"
#include "game/sounds/sound_kit.hpp"

namespace {

void BM_SynthesizeAllClips(benchmark::State& state) {
    for (auto _ : state) {
        kickback::sounds::GameClips clips = kickback::sounds::Synthesize();
        benchmark::DoNotOptimize(clips.musica->samples.data());
    }
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

// The heaviest single clip: the music loop (bass, lead, chords and drums over several seconds).
void BM_SynthesizeMusicLoop(benchmark::State& state) {
    for (auto _ : state) {
        kb::Clip music = kickback::sounds::BuildMusica();
        benchmark::DoNotOptimize(music->samples.data());
    }
}
BENCHMARK(BM_SynthesizeMusicLoop)->Unit(benchmark::kMillisecond);

// The heaviest effect: the sniper's shot with its long echoing tail.
void BM_SynthesizeSniperShot(benchmark::State& state) {
    for (auto _ : state) {
        kb::Clip shot = kickback::sounds::BuildShot(6);
        benchmark::DoNotOptimize(shot->samples.data());
    }
}
BENCHMARK(BM_SynthesizeSniperShot)->Unit(benchmark::kMicrosecond);

}  // namespace
