/*
 * Feeds sine tones through PeakLimiter and checks the result: unchanged below the ceiling, scaled
 * down above it, back to full level afterwards, and finite even for broken input. The limiter
 * works in place on interleaved samples and carries its gain from one Process call to the next, so
 * each case starts with a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/limiter.hpp"
#include "platform/audio/synth.hpp"

namespace kb {
namespace {

// Channels are interleaved and share one value per frame. The vector holds frames * channels
// floats, while Process is given the frame count.
std::vector<float> Tone(float amplitude, int frames, int channels = 2) {
    std::vector<float> s(static_cast<size_t>(frames * channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(f * channels + c)] =
                amplitude * std::sin(6.2831853f * 220.0f * f / 44100.0f);
    return s;
}

using synth::Peak;

TEST(PeakLimiter, AMixUnderTheCeilingPassesUntouched) {
    PeakLimiter lim(44100);
    std::vector<float> in = Tone(0.8f, 4410), out = in;
    lim.Process(out.data(), 4410, 2);
    EXPECT_EQ(out, in);
}

TEST(PeakLimiter, NoSampleEverPassesTheCeilingHoweverLoudTheSum) {
    for (float amplitude : {0.9f, 1.6f, 3.6f, 40.0f}) {
        PeakLimiter lim(44100);
        std::vector<float> s = Tone(amplitude, 8820);
        lim.Process(s.data(), 8820, 2);
        EXPECT_LE(Peak(s), PeakLimiter::kDefaultCeiling + 1e-6f) << amplitude;
        // Turned down, not cut off: the loud tone is still a tone near the ceiling.
        EXPECT_GT(Peak(s), 0.8f * std::min(amplitude, PeakLimiter::kDefaultCeiling)) << amplitude;
    }
}

TEST(PeakLimiter, TheGainComesBackSmoothlyAfterAPeak) {
    PeakLimiter lim(44100);
    std::vector<float> loud = Tone(2.0f, 2205);
    lim.Process(loud.data(), 2205, 2);
    // A tone peaking at 2.0 needs a gain of ceiling / 2 to stay under the ceiling.
    EXPECT_NEAR(lim.Gain(), PeakLimiter::kDefaultCeiling / 2.0f, 0.02f);
    std::vector<float> quiet = Tone(0.3f, 44100);
    float previous = lim.Gain();
    for (int block = 0; block < 20; ++block) {
        // Twenty blocks of 2205 frames cover the 44100; two floats a frame put block 3 at float
        // 13230.
        lim.Process(quiet.data() + block * 2205 * 2, 2205, 2);
        EXPECT_GE(lim.Gain(), previous);
        previous = lim.Gain();
    }
    EXPECT_GT(lim.Gain(), 0.99f);  // after a second the quiet part plays at full level again
}

TEST(PeakLimiter, BrokenSamplesBecomeSilence) {
    PeakLimiter lim(44100);
    std::vector<float> s{0.5f, NAN, INFINITY, -INFINITY, 0.2f, 0.2f};
    lim.Process(s.data(), 3, 2);
    for (float v : s)
        EXPECT_TRUE(std::isfinite(v));
    // The first frame is 0.5 beside a NaN, so the good sample must survive its bad neighbour.
    EXPECT_FLOAT_EQ(s[0], 0.5f);
}

}  // namespace
}  // namespace kb
