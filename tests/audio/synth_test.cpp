/*
 * Renders short buffers at 22050 Hz and checks measured properties such as pitch, peak, mean and
 * RMS, so the expectations come from arithmetic and not from stored audio. A test starts from
 * silence, a constant or an impulse, passes the buffer through functions that change it in place,
 * and then measures the result. Starting from a constant 1.0 makes an envelope readable directly
 * from the samples. Waveforms and filters run through parameterised suites, and no buffer outlives
 * its test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/audio/synth.hpp"

namespace kb::synth {
namespace {

constexpr int kRate = 22050;

// Frequency from rising zero crossings: robust for every wave shape we make.
float MeasuredHz(ConstSpan s, int rate) {
    // Going from below zero to zero or above counts once, so a sample exactly on zero is not
    // counted twice. One crossing is worth rate / size Hz: 1 Hz over a full second, but 20 Hz over
    // a twentieth of one. Short slices therefore need wide tolerances.
    int rising = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++rising;
    }
    return static_cast<float>(rising) * static_cast<float>(rate) / static_cast<float>(s.size());
}

Buffer SineAt(float hz, double seconds) {
    Buffer b = Silence(seconds, kRate);
    AddTone(b, kRate, Tone{.hz = hz});
    return b;
}

TEST(Synth, FastSinTracksTheRealSine) {
    float worst = 0.0f;
    // The argument is in turns, not radians. The loop covers about -2 to 2 turns, so negative
    // input and wrapping past a whole turn are both tried, at 997 different phases per turn.
    for (int i = -2000; i <= 2000; ++i) {
        const float turns = static_cast<float>(i) / 997.0f;
        worst = std::max(worst, std::fabs(FastSin(turns) - static_cast<float>(std::sin(
                                                               2.0 * std::numbers::pi * turns))));
    }
    EXPECT_LT(worst, 2e-3f);
}

struct WaveCase {
    Wave wave;
    float hz;
    float duty;
    float minPeak;  // band-limiting rounds off high notes
};

class SynthWave : public testing::TestWithParam<WaveCase> {};

TEST_P(SynthWave, HasItsPitchAmplitudeAndNoDc) {
    const auto [wave, hz, duty, minPeak] = GetParam();
    Buffer b = Silence(1.0, kRate);
    AddTone(b, kRate, Tone{.wave = wave, .hz = hz, .duty = duty});
    EXPECT_NEAR(MeasuredHz(b, kRate), hz, hz * 0.01f + 1.0f);
    EXPECT_NEAR(Mean(b), 0.0f, 0.01f);
    // For a pulse the peak depends on duty: at 0.2 a wave of +1 and -1 averages 0.2 - 0.8 = -0.6,
    // and taking that away lifts the top to 1.6. Hence the minPeak of 1.5 for that case.
    EXPECT_GT(Peak(b), minPeak);
    EXPECT_LT(Peak(b), 2.2f);  // a pulse minus its DC, plus band-limiting ripple
    // Symmetric waves start mid-swing, so a note has no step at its start; a narrow pulse
    // carries its DC correction there, which the note's attack takes away.
    if (duty == 0.5f) {
        EXPECT_LT(std::fabs(b[0]), 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SynthWave,
                         testing::Values(WaveCase{Wave::Sine, 440.0f, 0.5f, 0.99f},
                                         WaveCase{Wave::Triangle, 330.0f, 0.5f, 0.99f},
                                         WaveCase{Wave::Saw, 220.0f, 0.5f, 0.95f},
                                         WaveCase{Wave::Saw, 3000.0f, 0.5f, 0.6f},
                                         WaveCase{Wave::Square, 440.0f, 0.5f, 0.95f},
                                         WaveCase{Wave::Square, 150.0f, 0.2f, 1.5f},
                                         WaveCase{Wave::Square, 1760.0f, 0.25f, 1.2f}));

TEST(Synth, SweepGlidesThenHolds) {
    Buffer b = Silence(1.0, kRate);
    AddTone(b, kRate, Tone{.hz = 2000.0f, .hzEnd = 200.0f, .sweepSeconds = 0.5f});
    const ConstSpan all(b);
    // The first slice lies in the opening tenth of the glide. The last quarter second begins at
    // 0.75 s, after the sweep has ended at 0.5 s, so only the held 200 Hz is measured there.
    EXPECT_GT(MeasuredHz(all.first(kRate / 20), kRate), 1500.0f);
    EXPECT_NEAR(MeasuredHz(all.last(kRate / 4), kRate), 200.0f, 10.0f);
}

TEST(Synth, VibratoWobblesAroundThePitch) {
    Buffer b = Silence(1.0, kRate);
    AddTone(b, kRate, Tone{.hz = 440.0f, .vibratoSemitones = 2.0f, .vibratoHz = 5.0f});
    EXPECT_NEAR(MeasuredHz(b, kRate), 440.0f, 6.0f);  // averages out over whole cycles
    const ConstSpan all(b);
    const float early = MeasuredHz(all.subspan(0, kRate / 10), kRate);           // rising half
    const float later = MeasuredHz(all.subspan(kRate / 10, kRate / 10), kRate);  // falling half
    EXPECT_GT(early, later + 40.0f);
}

TEST(Synth, NoiseIsRepeatablePerSeedAndColoured) {
    Buffer a = Silence(0.5, kRate), b = Silence(0.5, kRate), c = Silence(0.5, kRate);
    AddWhiteNoise(a, 42, 1.0f);
    AddWhiteNoise(b, 42, 1.0f);
    AddWhiteNoise(c, 43, 1.0f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NEAR(Mean(a), 0.0f, 0.02f);
    EXPECT_NEAR(Rms(a), 1.0f / std::sqrt(3.0f), 0.02f);  // uniform in [-1, 1)

    // Redder noise moves less from sample to sample relative to its level.
    Buffer pink = Silence(0.5, kRate), brown = Silence(0.5, kRate);
    AddPinkNoise(pink, 42, 1.0f);
    AddBrownNoise(brown, 42, 1.0f);
    // RMS of the differences between neighbours over RMS of the signal, so loudness cancels out
    // and the colours can be compared. Uncorrelated white noise comes out near the square root of
    // 2.
    auto roughness = [](const Buffer& s) {
        Buffer d(s.size() - 1);
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            d[i] = s[i + 1] - s[i];
        return Rms(d) / Rms(s);
    };
    EXPECT_GT(roughness(a), roughness(pink));
    EXPECT_GT(roughness(pink), roughness(brown));
    EXPECT_LT(Peak(brown), 1.5f);
}

TEST(Synth, ExpDecayFallsByETimesPerTimeConstant) {
    Buffer b(kRate, 1.0f);
    // 0.1 s is 2205 samples, so over a buffer of ones sample 2205 should read about 0.368 and
    // sample 4410 about 0.135.
    ApplyExpDecay(b, kRate, 0.1f);
    // Check inside the vectorised body, at lane boundaries and in the scalar tail.
    for (std::size_t i : {0u, 1u, 7u, 8u, 2205u, 4410u, 13333u, static_cast<unsigned>(kRate - 1)}) {
        const float expected = std::exp(-static_cast<float>(i) / (0.1f * kRate));
        EXPECT_NEAR(b[i], expected, 1e-4f + expected * 1e-3f) << i;
    }
    Buffer attack(1000, 1.0f);
    ApplyExpDecay(attack, kRate, 0.0f, 0.01f);  // attack only
    EXPECT_EQ(attack[0], 0.0f);
    EXPECT_NEAR(attack[110], 0.5f, 0.01f);
    EXPECT_EQ(attack[999], 1.0f);
}

TEST(Synth, AdsrStartsAndEndsSilentAndHoldsTheSustain) {
    Buffer b(kRate, 1.0f);
    ApplyAdsr(b, kRate, {.attack = 0.01f, .decay = 0.05f, .sustain = 0.5f, .release = 0.1f});
    EXPECT_EQ(b.front(), 0.0f);
    EXPECT_EQ(b.back(), 0.0f);
    // Here the attack has just reached full level. The release takes the last 0.1 s and falls from
    // 0.5, so 0.05 s before the end it should be at 0.25; the middle of the buffer is clear of all
    // ramps.
    EXPECT_NEAR(b[Samples(0.01, kRate)], 1.0f, 0.01f);
    EXPECT_NEAR(b[kRate / 2], 0.5f, 1e-6f);
    EXPECT_NEAR(b[kRate - Samples(0.05, kRate)], 0.25f, 0.01f);  // halfway down the release
    Buffer tiny(3, 1.0f);
    ApplyAdsr(tiny, kRate, {});  // shorter than its envelope: still ends silent
    EXPECT_EQ(tiny.back(), 0.0f);
}

TEST(Synth, FadesPinTheEndsToSilence) {
    Buffer b(1000, 1.0f);
    FadeIn(b, kRate, 0.002f);
    FadeOut(b, kRate, 0.002f);
    EXPECT_EQ(b.front(), 0.0f);
    EXPECT_EQ(b.back(), 0.0f);
    EXPECT_EQ(b[500], 1.0f);
    Buffer shortOne(10, 1.0f);
    FadeOut(shortOne, kRate, 1.0f);  // longer than the buffer
    EXPECT_EQ(shortOne.back(), 0.0f);
}

struct FilterCase {
    FilterKind kind;
    float cutoff;
    float passHz;
    float stopHz;
};

class SynthFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(SynthFilter, PassesItsBandAndStopsTheRest) {
    const auto [kind, cutoff, passHz, stopHz] = GetParam();
    auto gain = [&](float hz) {
        Buffer b = SineAt(hz, 0.5);
        const float before = Rms(b);
        Filter(b, kRate, kind, cutoff);
        // The RMS of a steady sine hardly depends on the length of the slice, so the last quarter
        // second can be compared with the whole unfiltered buffer.
        return Rms(ConstSpan(b).last(kRate / 4)) / before;  // after the filter settles
    };
    EXPECT_GT(gain(passHz), 0.7f);
    EXPECT_LT(gain(stopHz), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthFilter,
    testing::Values(FilterCase{FilterKind::LowPass, 500.0f, 100.0f, 4000.0f},
                    FilterCase{FilterKind::HighPass, 2000.0f, 8000.0f, 200.0f},
                    FilterCase{FilterKind::BandPass, 1000.0f, 1000.0f, 8000.0f},
                    FilterCase{FilterKind::BandPass, 1000.0f, 1000.0f, 60.0f}));

TEST(Synth, OnePoleFiltersSplitTheSignal) {
    Buffer low = SineAt(4000.0f, 0.5), high = SineAt(100.0f, 0.5);
    OnePoleLowPass(low, kRate, 200.0f);
    OnePoleHighPass(high, kRate, 2000.0f);
    // Both tones lie a factor of twenty on the blocked side of their cutoff, so a one-pole slope
    // leaves about a twentieth of 0.707, or 0.035.
    EXPECT_LT(Rms(low), 0.1f);
    EXPECT_LT(Rms(high), 0.1f);
    Buffer dc(1000, 1.0f);
    OnePoleHighPass(dc, kRate, 50.0f);
    EXPECT_LT(std::fabs(dc.back()), 0.01f);
}

TEST(Synth, FilterSweepOpensOverTheBuffer) {
    Buffer b = SineAt(3000.0f, 1.0);
    FilterSweep(b, kRate, FilterKind::LowPass, 200.0f, 9000.0f);
    const ConstSpan all(b);
    EXPECT_LT(Rms(all.subspan(kRate / 20, kRate / 10)), 0.05f);
    EXPECT_GT(Rms(all.last(kRate / 10)), 0.6f);
}

TEST(Synth, SoftClipBoundsAndKeepsQuietSignals) {
    Buffer b{-100.0f, -1.5f, -0.5f, -0.01f, 0.0f, 0.01f, 0.5f, 1.5f, 100.0f};
    SoftClip(b, 1.0f);
    EXPECT_EQ(b.front(), -1.0f);
    EXPECT_EQ(b.back(), 1.0f);
    EXPECT_NEAR(b[5], 0.01f, 1e-5f);
    for (std::size_t i = 1; i < b.size(); ++i)
        EXPECT_LE(b[i - 1], b[i]);
    EXPECT_LE(Peak(b), 1.0f);
    Buffer loud{0.9f, -3.0f};
    HardClip(loud, 0.5f);
    EXPECT_EQ(loud, (Buffer{0.5f, -0.5f}));
}

TEST(Synth, EchoRepeatsWithFeedback) {
    Buffer b(1000, 0.0f);
    b[0] = 1.0f;
    // At rate 1000 the 0.1 s delay is 100 samples. The impulse first returns at 0.8, and the
    // feedback halves each further repeat.
    Echo(b, 1000, 0.1f, 0.5f, 0.8f);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    EXPECT_FLOAT_EQ(b[100], 0.8f);
    EXPECT_FLOAT_EQ(b[200], 0.4f);
    EXPECT_FLOAT_EQ(b[300], 0.2f);
    EXPECT_EQ(b[150], 0.0f);
    Buffer shortOne{1.0f, 0.5f};
    Echo(shortOne, 1000, 1.0f, 0.5f, 0.5f);  // delay longer than the buffer: unchanged
    EXPECT_EQ(shortOne, (Buffer{1.0f, 0.5f}));
}

TEST(Synth, MixingPlacesAndWraps) {
    const Buffer src{1.0f, 2.0f, 3.0f, 4.0f};
    Buffer dst(6, 0.0f);
    MixInto(dst, src, 0.5f, 4);
    EXPECT_EQ(dst, (Buffer{0, 0, 0, 0, 0.5f, 1.0f}));  // the rest falls off the end
    MixInto(dst, src, 1.0f, 100);
    EXPECT_EQ(dst, (Buffer{0, 0, 0, 0, 0.5f, 1.0f}));

    Buffer loop(6, 0.0f);
    MixIntoLooped(loop, src, 1.0f, 4);
    EXPECT_EQ(loop, (Buffer{3, 4, 0, 0, 1, 2}));
    // Start 9 wraps to slot 3. Thirteen ones give each of the six slots two, and the one left over
    // lands on slot 3, which turns its 0 into 3.
    MixIntoLooped(loop, Buffer(13, 1.0f), 1.0f, 9);  // longer than the loop: wraps twice
    EXPECT_EQ(loop, (Buffer{5, 6, 2, 3, 3, 4}));
}

TEST(Synth, LevelRemovesDcAndSetsThePeak) {
    Buffer b = SineAt(440.0f, 0.2);
    for (float& s : b)
        s = 0.3f * s + 0.2f;
    // The signal now swings 0.3 around 0.2. The mean has to go before the gain is set: scaled by
    // the raw peak of 0.5 first, the signal would end at 0.48 and not 0.8.
    Level(b, 0.8f);
    EXPECT_NEAR(Mean(b), 0.0f, 1e-4f);
    EXPECT_NEAR(Peak(b), 0.8f, 1e-5f);
    Buffer silent(100, 0.0f);
    Level(silent, 0.8f);
    Normalize(silent, 0.8f);
    EXPECT_EQ(Peak(silent), 0.0f);
    Buffer empty;
    Level(empty, 1.0f);
    EXPECT_EQ(Mean(empty), 0.0f);
    EXPECT_EQ(Rms(empty), 0.0f);
}

TEST(Synth, SampleCountsAndNotes) {
    EXPECT_EQ(Samples(1.0, kRate), 22050u);
    // Negative and not-a-number lengths must become zero before the conversion to an unsigned
    // count, which has no defined result for them.
    EXPECT_EQ(Samples(-1.0, kRate), 0u);
    EXPECT_EQ(Samples(std::nan(""), kRate), 0u);
    EXPECT_EQ(Samples(1.0, 0), 0u);
    // Note 69 is the 440 Hz reference and twelve notes double the pitch, so 60 gives 440 *
    // 2^(-9/12).
    EXPECT_FLOAT_EQ(NoteHz(69), 440.0f);
    EXPECT_NEAR(NoteHz(81), 880.0f, 1e-3f);
    EXPECT_NEAR(NoteHz(60), 261.63f, 0.01f);
    Buffer nothing;
    AddTone(nothing, kRate, Tone{});
    Buffer b(10, 0.0f);
    AddTone(b, kRate, Tone{.hz = -5.0f});
    AddTone(b, 0, Tone{});
    EXPECT_EQ(Peak(b), 0.0f);
}

}  // namespace
}  // namespace kb::synth
