#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A small toolkit for building clips in code: plain functions over float buffers. Everything is
// deterministic (seeded noise, no libm calls in the per-sample loops) and cheap enough to build
// every sound of the game at start-up.
namespace kb::synth {

using Buffer = std::vector<float>;
using Span = std::span<float>;
using ConstSpan = std::span<const float>;

// Whole samples in `seconds` at `rate` (never negative).
std::size_t Samples(double seconds, int rate);
Buffer Silence(double seconds, int rate);

// MIDI note number to Hz (69 = A4 = 440 Hz).
float NoteHz(float midi);

// Sine of a phase in turns (1 = a full cycle); polynomial, about 1e-3 from std::sin.
float FastSin(float turns);

// ---- oscillators ---------------------------------------------------------------------------

enum class Wave { Sine, Square, Saw, Triangle };

struct Tone {
    Wave wave = Wave::Sine;
    float hz = 440.0f;
    // Pitch sweep: exponential glide from hz to hzEnd over sweepSeconds (0: over the whole
    // buffer), then held. hzEnd <= 0 means no sweep.
    float hzEnd = 0.0f;
    float sweepSeconds = 0.0f;
    float duty = 0.5f;  // square only, 0.05..0.95
    float amp = 1.0f;
    float phase = 0.0f;  // start phase in turns
    // Vibrato: depth in semitones, rate in Hz.
    float vibratoSemitones = 0.0f;
    float vibratoHz = 0.0f;
};

// Adds the tone into `out`. Square and saw are band-limited (PolyBLEP), so high notes at low
// sample rates do not alias into noise.
void AddTone(Span out, int rate, const Tone& tone);

// ---- noise ---------------------------------------------------------------------------------

// Small seeded generator (xorshift32): same seed, same noise, on every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t NextU32();
    float Next();  // uniform in [-1, 1)

private:
    std::uint32_t state_;
};

void AddWhiteNoise(Span out, std::uint32_t seed, float amp);
void AddPinkNoise(Span out, std::uint32_t seed, float amp);   // -3 dB/octave, softer hiss
void AddBrownNoise(Span out, std::uint32_t seed, float amp);  // -6 dB/octave, rumble

// ---- envelopes -----------------------------------------------------------------------------

struct Adsr {
    float attack = 0.005f;  // seconds
    float decay = 0.05f;
    float sustain = 0.7f;   // level
    float release = 0.05f;  // taken from the end of the buffer
};

// Multiplies by an ADSR whose release ends exactly at the end of the buffer.
void ApplyAdsr(Span out, int rate, const Adsr& env);
// Multiplies by exp(-t / seconds) after a linear attack (attack 0 allowed).
void ApplyExpDecay(Span out, int rate, float seconds, float attack = 0.0f);
// Linear fades; a few milliseconds at each end of a one-shot remove its clicks.
void FadeIn(Span out, int rate, float seconds);
void FadeOut(Span out, int rate, float seconds);
void Gain(Span out, float gain);

// ---- filters -------------------------------------------------------------------------------

// One-pole low/high pass, 6 dB/octave.
void OnePoleLowPass(Span out, int rate, float cutoffHz);
void OnePoleHighPass(Span out, int rate, float cutoffHz);

enum class FilterKind { LowPass, HighPass, BandPass };

// RBJ biquad, direct form I. Keeps its state across Process calls.
class Biquad {
public:
    Biquad(FilterKind kind, int rate, float hz, float q = 0.7071f);
    void Set(FilterKind kind, int rate, float hz, float q);
    void Process(Span out);
    float Step(float x);

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

void Filter(Span out, int rate, FilterKind kind, float hz, float q = 0.7071f);
// Cutoff glides exponentially from hzStart to hzEnd across the buffer (coefficients refreshed
// every 32 samples: smooth to the ear, a fraction of the cost).
void FilterSweep(Span out, int rate, FilterKind kind, float hzStart, float hzEnd,
                 float q = 0.7071f);

// ---- shaping and time effects --------------------------------------------------------------

// Soft clip after `drive` gain; output stays inside [-1, 1].
void SoftClip(Span out, float drive);
void HardClip(Span out, float limit);
// Feedback echo: y[n] = x[n] + feedback * y[n - delay], blended by mix.
void Echo(Span out, int rate, float delaySeconds, float feedback, float mix);

// ---- mixing and levels ---------------------------------------------------------------------

// Adds src * gain into dst starting at offset; what runs past the end is dropped.
void MixInto(Span dst, ConstSpan src, float gain = 1.0f, std::size_t offset = 0);
// Same, but what runs past the end wraps to the start: tails of a music loop ring into its
// beginning, which is what makes the loop seamless.
void MixIntoLooped(Span dst, ConstSpan src, float gain = 1.0f, std::size_t offset = 0);

float Peak(ConstSpan in);
float Rms(ConstSpan in);
float Mean(ConstSpan in);
// Largest jump between neighbouring samples: a click detector.
float MaxStep(ConstSpan in);

void RemoveDc(Span out);  // subtracts the mean
// Scales so the peak is `peak`; a silent buffer is left alone.
void Normalize(Span out, float peak);
// RemoveDc then Normalize, in two passes instead of four.
void Level(Span out, float peak);

}  // namespace kb::synth
