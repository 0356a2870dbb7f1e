// The game's own sounds together, as the mixer sums them: a shot with the music, the explosion of
// its ray and a ground thud. Alone they clip; through the output limiter they never do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/sounds/game_clips.hpp"
#include "platform/audio/limiter.hpp"
#include "platform/audio/synth.hpp"

namespace kickback::sounds {
namespace {

constexpr float kMusicVolume = 0.55f;  // the sound manager's music level

// Sums the clips, each from its start at offset 0, with the music from `musicAt` seconds on.
std::vector<float> Mix(const std::vector<kb::Clip>& effects, const kb::Clip& music,
                       double musicAt) {
    size_t n = 0;
    for (auto& c : effects)
        n = std::max(n, c->samples.size());
    std::vector<float> out(n, 0.0f);
    for (auto& c : effects)
        for (size_t i = 0; i < c->samples.size(); ++i)
            out[i] += c->samples[i];
    size_t start = static_cast<size_t>(musicAt * music->sampleRate);
    for (size_t i = 0; i < n; ++i)
        out[i] += kMusicVolume * music->samples[(start + i) % music->samples.size()];
    return out;
}

using kb::synth::Peak;

TEST(MixHeadroom, AShotWithMusicExplosionAndGroundNeverClipsThroughTheLimiter) {
    const GameClips& c = Clips();
    float worstRaw = 0, worstLimited = 0;
    int clippedSamples = 0;
    for (int gun = 1; gun <= 9; ++gun) {
        for (double at = 0; at < 2.0; at += 0.25) {
            std::vector<float> mix =
                Mix({c.shots[static_cast<size_t>(gun - 1)], c.explosion, c.suelo1}, c.musica, at);
            worstRaw = std::max(worstRaw, Peak(mix));
            clippedSamples += static_cast<int>(
                std::count_if(mix.begin(), mix.end(), [](float v) { return std::fabs(v) >= 1; }));
            kb::PeakLimiter limiter(c.musica->sampleRate);
            limiter.Process(mix.data(), mix.size(), 1);
            worstLimited = std::max(worstLimited, Peak(mix));
        }
    }
    std::printf("summed peak %.2f (%d samples at or past full scale); limited peak %.3f\n",
                worstRaw, clippedSamples, worstLimited);
    EXPECT_GT(worstRaw, 1.0f) << "the sum alone would clip: the limiter has work to do";
    EXPECT_LE(worstLimited, kb::PeakLimiter::kDefaultCeiling + 1e-6f);
}

}  // namespace
}  // namespace kickback::sounds
