// Drawing only: sound; nothing here reaches the simulation. The C library's maths may be used
// (scripts/check-maths).
#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kb::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float Wrap01(float t) {
    // The cast cuts towards zero, so a negative t leaves a negative fraction and needs one turn
    // added: -1.25 becomes -0.25, then 0.75.
    t -= static_cast<float>(static_cast<long long>(t));
    return t < 0.0f ? t + 1.0f : t;
}

// Residual that turns a naive step into a band-limited one (two-sample polynomial BLEP).
float PolyBlep(float t, float dt) {
    // Just after the edge: the residual climbs from -1 at t = 0 to 0 at t = dt, where `dt` is the
    // phase step per sample.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    // Just before the edge: it climbs from 0 at t = 1 - dt towards +1, so together the two halves
    // spread a jump of height 2 over two samples.
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// 2^x for the small exponents of a vibrato (|x| <= 1/6): second-order series, error < 1e-3.
float Exp2Small(float x) {
    // 2^x is e^(x ln 2), summed here through the cubic term: x = 1/6 gives y = 0.1155 and a result
    // of about 1.1225.
    const float y = x * std::numbers::ln2_v<float>;
    return 1.0f + y + 0.5f * y * y + y * y * y * (1.0f / 6.0f);
}

// Sine of a phase in turns, phase already in [0, 1).
inline float SinTurns(float phase) {
    // t in [-1, 1) stands for an angle of t * pi; sin(2 pi x) = -sin(pi (2x - 1)).
    const float t = 2.0f * phase - 1.0f;
    // A parabola with the sine's zeros and peaks; the next line bends it closer to the sine. For
    // phase 0.125, t is -0.75 and y goes from -0.75 to about -0.708, so the result is 0.708
    // against a true 0.7071.
    float y = 4.0f * t * (1.0f - std::fabs(t));
    y = 0.225f * (y * std::fabs(y) - y) + y;
    return -y;
}

// Holds a filter frequency clear of zero and below half the sample rate, where the coefficient
// formulas stop being useful: at 44100 Hz the range is 10 to 19845 Hz.
float ClampHz(float hz, int rate) {
    return std::clamp(hz, 10.0f, 0.45f * static_cast<float>(rate));
}

}  // namespace

std::size_t Samples(double seconds, int rate) {
    // Zero, negative and NaN lengths all count as no samples, which the envelopes and fades rely
    // on to skip a stage.
    if (!(seconds > 0.0) || rate <= 0) return 0;
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

Buffer Silence(double seconds, int rate) {
    return Buffer(Samples(seconds, rate), 0.0f);
}

float NoteHz(float midi) {
    // Note 69 is 440 Hz and twelve notes double the frequency, so 81 gives 880 Hz.
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

float FastSin(float turns) {
    return SinTurns(Wrap01(turns));
}

namespace {

// The inner loop of AddTone, specialised per wave and per feature so the per-sample work has no
// branches but the wave's own.
template <Wave W, bool kVibrato, bool kSweep>
void ToneLoop(Span out, float rate, const Tone& tone, std::size_t sweepN, double ratio) {
    const float invRate = 1.0f / rate;
    // Keeps the phase step under half a turn, so the single subtraction at the end of each sample
    // is enough to wrap the phase.
    const float maxHz = 0.49f * rate;
    const float duty = std::clamp(tone.duty, 0.05f, 0.95f);
    const float squareDc = 2.0f * duty - 1.0f;  // a narrow pulse would otherwise carry DC
    const float vibStep = tone.vibratoHz * invRate;
    // Semitones become octaves here; the cap of 2 gives at most 1/6, the range Exp2Small is made
    // for.
    const float vibDepth = std::clamp(tone.vibratoSemitones, 0.0f, 2.0f) / 12.0f;
    const float amp = tone.amp;
    // Kept in double because a sweep multiplies it once per sample, and float rounding would pile
    // up over a long sweep.
    double hz = tone.hz;
    float dtBase = std::min(static_cast<float>(hz), maxHz) * invRate;
    float phase = Wrap01(tone.phase);
    float vibPhase = 0.0f;
    float vibMul = 1.0f;
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        float dt = dtBase;
        if constexpr (kVibrato) {
            // A vibrato is slow: refreshing its pitch factor every 16 samples (under a
            // millisecond) sounds the same and costs a sixteenth.
            if ((i & 15u) == 0) {
                vibMul = Exp2Small(vibDepth * SinTurns(vibPhase));
                vibPhase += 16.0f * vibStep;
                // Drops all whole turns, not just one: sixteen steps of a fast vibrato at a low
                // sample rate can pass more than one.
                vibPhase -= static_cast<float>(static_cast<int>(vibPhase));
            }
            // Limited a second time, since the vibrato can lift a pitch that was already at the
            // limit.
            dt = std::min(dt * vibMul, maxHz * invRate);
        }
        float v;
        if constexpr (W == Wave::Sine) {
            v = SinTurns(phase);
        } else if constexpr (W == Wave::Saw) {
            // Shifted half a cycle so the wave starts at zero, not on its edge.
            float t = phase + 0.5f;
            if (t >= 1.0f) t -= 1.0f;
            // The ramp falls from +1 to -1 where t wraps; subtracting the residual brings both
            // sides of that edge towards 0.
            v = 2.0f * t - 1.0f - PolyBlep(t, dt);
        } else if constexpr (W == Wave::Square) {
            // `t` wraps to 0 exactly where the phase reaches `duty`, so the falling edge gets its
            // own residual; the rising edge at phase 0 uses the phase itself.
            float t = phase + 1.0f - duty;
            if (t >= 1.0f) t -= 1.0f;
            v = (phase < duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(t, dt) - squareDc;
        } else {
            // The quarter turn makes the wave start at 0 and peak at phase 0.25. A triangle has
            // corners but no jumps, so it takes no residual.
            float t = phase + 0.25f;
            if (t >= 1.0f) t -= 1.0f;
            v = 1.0f - 4.0f * std::fabs(t - 0.5f);
        }
        out[i] += amp * v;
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        if constexpr (kSweep) {
            // Once `sweepN` samples are done the pitch stays at the value it has reached.
            if (i < sweepN) {
                hz *= ratio;
                dtBase = std::min(static_cast<float>(hz), maxHz) * invRate;
            }
        }
    }
}

// Turns the tone's run-time settings into one of four compiled loops. The exact comparison with
// 1.0 works because AddTone passes that very constant when nothing sweeps.
template <Wave W>
void ToneFor(Span out, float rate, const Tone& tone, std::size_t sweepN, double ratio) {
    const bool vibrato = tone.vibratoSemitones > 0.0f && tone.vibratoHz > 0.0f;
    const bool sweep = ratio != 1.0;
    if (vibrato && sweep) return ToneLoop<W, true, true>(out, rate, tone, sweepN, ratio);
    if (vibrato) return ToneLoop<W, true, false>(out, rate, tone, sweepN, ratio);
    if (sweep) return ToneLoop<W, false, true>(out, rate, tone, sweepN, ratio);
    ToneLoop<W, false, false>(out, rate, tone, sweepN, ratio);
}

}  // namespace

void AddTone(Span out, int rate, const Tone& tone) {
    if (out.empty() || rate <= 0 || !(tone.hz > 0.0f)) return;
    const std::size_t n = out.size();
    // Without a sweep time the glide lasts the whole buffer, and one longer than the buffer is
    // squeezed to fit, so the end pitch is still reached.
    std::size_t sweepN = tone.sweepSeconds > 0.0f ? Samples(tone.sweepSeconds, rate) : n;
    sweepN = std::clamp<std::size_t>(sweepN, 1, n);
    const bool sweeping = tone.hzEnd > 0.0f && tone.hzEnd != tone.hz;
    // The same factor on every sample covers equal musical intervals in equal times: a sweep from
    // 220 to 880 Hz passes 440 Hz halfway.
    const double ratio =
        sweeping ? std::pow(static_cast<double>(tone.hzEnd) / tone.hz, 1.0 / sweepN) : 1.0;
    const float r = static_cast<float>(rate);
    switch (tone.wave) {
        case Wave::Sine:
            return ToneFor<Wave::Sine>(out, r, tone, sweepN, ratio);
        case Wave::Square:
            return ToneFor<Wave::Square>(out, r, tone, sweepN, ratio);
        case Wave::Saw:
            return ToneFor<Wave::Saw>(out, r, tone, sweepN, ratio);
        case Wave::Triangle:
            return ToneFor<Wave::Triangle>(out, r, tone, sweepN, ratio);
    }
}

std::uint32_t Noise::NextU32() {
    // An xorshift step. Zero maps to zero, so the state must start nonzero; from there it never
    // becomes zero.
    std::uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

float Noise::Next() {
    // Reads the bits as a signed number and divides by 2^31, which gives values from -1 to 1.
    return static_cast<float>(static_cast<std::int32_t>(NextU32())) * (1.0f / 2147483648.0f);
}

void AddWhiteNoise(Span out, std::uint32_t seed, float amp) {
    // Four generators take turns: their steps do not wait on each other, so this runs several
    // times faster than one generator, and is just as repeatable.
    Noise lanes[4] = {Noise(seed), Noise(seed * 2654435761u + 1u), Noise(seed ^ 0x85EBCA6Bu),
                      Noise(seed * 40503u + 7u)};
    std::size_t i = 0;
    for (; i + 4 <= out.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            out[i + k] += amp * lanes[k].Next();
    }
    // The up to three samples left over come from the first lane. Changing the lane order or count
    // would change the sound of every seed.
    for (; i < out.size(); ++i)
        out[i] += amp * lanes[0].Next();
}

void AddPinkNoise(Span out, std::uint32_t seed, float amp) {
    // Paul Kellet's economy filter: three poles spread over the audible range.
    Noise noise(seed);
    float b0 = 0, b1 = 0, b2 = 0;
    for (float& s : out) {
        const float w = noise.Next();
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        // The unfiltered share of `w` fills in the top of the spectrum, which the three poles
        // leave weak.
        s += amp * 0.25f * (b0 + b1 + b2 + w * 0.1848f);
    }
}

void AddBrownNoise(Span out, std::uint32_t seed, float amp) {
    // Leaky integration: the leak keeps it from wandering off into DC.
    Noise noise(seed);
    float b = 0.0f;
    for (float& s : out) {
        // With noise from -1 to 1, `b` cannot leave that range either: at b = 1 the largest input
        // gives 1.02 / 1.02 = 1.
        b = (b + 0.02f * noise.Next()) * (1.0f / 1.02f);
        s += amp * 3.5f * b;
    }
}

void ApplyAdsr(Span out, int rate, const Adsr& env) {
    const std::size_t n = out.size();
    if (n == 0) return;
    const std::size_t a = Samples(env.attack, rate);
    const std::size_t d = Samples(env.decay, rate);
    // At least one sample of release, so the last sample always ends at zero, and never more than
    // the buffer holds.
    const std::size_t r = std::min(std::max<std::size_t>(Samples(env.release, rate), 1), n);
    const float sustain = std::clamp(env.sustain, 0.0f, 1.0f);
    // A stage of zero samples is never entered, so neither division can be by zero.
    auto level = [&](std::size_t i) {
        if (i < a) return static_cast<float>(i) / static_cast<float>(a);
        if (i < a + d) {
            return 1.0f - (1.0f - sustain) * static_cast<float>(i - a) / static_cast<float>(d);
        }
        return sustain;
    };
    const std::size_t releaseStart = n - r;
    // The release starts from whatever level has been reached, so it joins without a jump even
    // inside the attack: with 100 samples, an attack of 40 and a release of 80, it starts at
    // sample 20 from 0.5.
    const float releaseLevel = level(releaseStart);
    for (std::size_t i = 0; i < releaseStart; ++i)
        out[i] *= level(i);
    // One less than the release length, so the ramp runs from the full release level to exactly 0:
    // five samples get 4/4 down to 0/4. The floor of 1 avoids dividing by zero for a single
    // sample.
    const float span = static_cast<float>(std::max<std::size_t>(r - 1, 1));
    for (std::size_t i = releaseStart; i < n; ++i) {
        out[i] *= releaseLevel * static_cast<float>(n - 1 - i) / span;
    }
}

void ApplyExpDecay(Span out, int rate, float seconds, float attack) {
    if (out.empty() || rate <= 0) return;
    const std::size_t a = std::min(Samples(attack, rate), out.size());
    for (std::size_t i = 0; i < a; ++i)
        out[i] *= static_cast<float>(i) / static_cast<float>(a);
    // Without a decay time only the attack ramp is applied.
    if (!(seconds > 0.0f)) return;
    // `seconds` is a time constant, not a length: after that time about 37% (1/e) of the level is
    // left. The decay counts from the end of the attack.
    const float k = std::exp(-1.0f / (seconds * static_cast<float>(rate)));
    // Eight gains a step apart, each advanced by k^8: independent multiplies that vectorise,
    // where one running gain would be a chain of dependent ones.
    float g[8];
    g[0] = 1.0f;
    for (int j = 1; j < 8; ++j)
        g[j] = g[j - 1] * k;
    const float k8 = g[7] * k;
    std::size_t i = a;
    for (; i + 8 <= out.size(); i += 8) {
        for (std::size_t j = 0; j < 8; ++j) {
            out[i + j] *= g[j];
            g[j] *= k8;
        }
    }
    // Each `g[j]` was already moved on to the next block, so the up to seven remaining samples
    // carry on the same curve.
    for (std::size_t j = 0; i < out.size(); ++i, ++j)
        out[i] *= g[j];
}

void FadeIn(Span out, int rate, float seconds) {
    // Dividing by `m` puts full level on the sample after the ramp: four samples get 0, 0.25, 0.5
    // and 0.75.
    const std::size_t m = std::min(Samples(seconds, rate), out.size());
    for (std::size_t i = 0; i < m; ++i)
        out[i] *= static_cast<float>(i) / static_cast<float>(m);
}

void FadeOut(Span out, int rate, float seconds) {
    const std::size_t n = out.size();
    const std::size_t m = std::min(Samples(seconds, rate), n);
    // Counts backwards from the last sample, which becomes 0, so the fade sits at the end whatever
    // the buffer's length.
    for (std::size_t j = 0; j < m; ++j) {
        out[n - 1 - j] *= static_cast<float>(j) / static_cast<float>(m);
    }
}

void Gain(Span out, float gain) {
    for (float& s : out)
        s *= gain;
}

void OnePoleLowPass(Span out, int rate, float cutoffHz) {
    if (rate <= 0) return;
    // The share of the gap to the input closed on each sample: 1000 Hz at 44100 Hz gives about
    // 0.133. The clamped cutoff keeps it between 0 and 1.
    const float a = 1.0f - std::exp(-kTwoPi * ClampHz(cutoffHz, rate) / static_cast<float>(rate));
    float y = 0.0f;
    for (float& s : out) {
        y += a * (s - y);
        s = y;
    }
}

void OnePoleHighPass(Span out, int rate, float cutoffHz) {
    if (rate <= 0) return;
    const float a = 1.0f - std::exp(-kTwoPi * ClampHz(cutoffHz, rate) / static_cast<float>(rate));
    float y = 0.0f;
    for (float& s : out) {
        // `y` follows the low-pass of the input, and what is left after taking it away is the
        // high-pass. It must be updated before `s` is overwritten.
        y += a * (s - y);
        s -= y;
    }
}

Biquad::Biquad(FilterKind kind, int rate, float hz, float q) {
    Set(kind, rate, hz, q);
}

void Biquad::Set(FilterKind kind, int rate, float hz, float q) {
    // Leaves the coefficients as they were.
    if (rate <= 0) return;
    const float w0 = kTwoPi * ClampHz(hz, rate) / static_cast<float>(rate);
    const float cw = std::cos(w0);
    // The floor on `q` avoids a division by zero, and as w0 stays between 0 and pi, alpha is
    // positive and a0 above 1.
    const float alpha = std::sin(w0) / (2.0f * std::max(q, 0.05f));
    const float a0 = 1.0f + alpha;
    float b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
        case FilterKind::LowPass:
            // The three b terms add up to 2(1 - cw), the same as a0 + a1 + a2, so a constant input
            // passes at gain 1. In the high-pass they add up to 0 and block it.
            b0 = b2 = (1.0f - cw) * 0.5f;
            b1 = 1.0f - cw;
            break;
        case FilterKind::HighPass:
            b0 = b2 = (1.0f + cw) * 0.5f;
            b1 = -(1.0f + cw);
            break;
        case FilterKind::BandPass:  // 0 dB at the centre
            b0 = alpha;
            b1 = 0.0f;
            b2 = -alpha;
            break;
    }
    // Dividing by a0 here saves Step from doing it per sample. The input and output history is
    // left alone, so a filter can be retuned in mid-stream without a restart.
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0f * cw / a0;
    a2_ = (1.0f - alpha) / a0;
}

float Biquad::Step(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older slot is filled first; the other way round both would hold the newest sample.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::Process(Span out) {
    for (float& s : out)
        s = Step(s);
}

void Filter(Span out, int rate, FilterKind kind, float hz, float q) {
    Biquad(kind, rate, hz, q).Process(out);
}

void FilterSweep(Span out, int rate, FilterKind kind, float hzStart, float hzEnd, float q) {
    if (out.empty() || rate <= 0) return;
    constexpr std::size_t kBlock = 32;
    // Rounded up so a short last block is covered: 70 samples make three blocks, the last of 6.
    const std::size_t blocks = (out.size() + kBlock - 1) / kBlock;
    const float lo = ClampHz(hzStart, rate);
    const float ratio = ClampHz(hzEnd, rate) / lo;
    Biquad bq(kind, rate, lo, q);
    for (std::size_t b = 0; b < blocks; ++b) {
        // Divided by one less than the block count so the last block lands on the end frequency; a
        // single block stays at the start frequency.
        const float t = blocks > 1 ? static_cast<float>(b) / static_cast<float>(blocks - 1) : 0.0f;
        // Retuning the same filter carries its history across the block border, where a new one
        // per block would start from silence and click.
        bq.Set(kind, rate, lo * std::pow(ratio, t), q);
        const std::size_t start = b * kBlock;
        bq.Process(out.subspan(start, std::min(kBlock, out.size() - start)));
    }
}

void SoftClip(Span out, float drive) {
    for (float& s : out) {
        // Limited before the cubic, which turns back down beyond 1.5: an unlimited x of 3 would
        // give 3 - 4 = -1.
        const float x = std::min(std::max(s * drive, -1.5f), 1.5f);
        // Cubic knee: slope 1 at 0, reaches +-1 with slope 0 at +-1.5. No division, so the
        // loop vectorises.
        s = x - (4.0f / 27.0f) * x * x * x;
    }
}

void HardClip(Span out, float limit) {
    // A negative limit would hand std::clamp its bounds in the wrong order.
    const float l = std::fabs(limit);
    for (float& s : out)
        s = std::clamp(s, -l, l);
}

void Echo(Span out, int rate, float delaySeconds, float feedback, float mix) {
    const std::size_t d = Samples(delaySeconds, rate);
    if (d == 0 || d >= out.size()) return;
    const float fb = std::clamp(feedback, 0.0f, 0.95f);  // keep the loop from running away
    // The repeats build up in their own buffer, so the dry signal is read unchanged. They come at
    // d, 2d, 3d with gains mix, mix * fb, mix * fb^2, and whatever falls past the buffer's end is
    // lost.
    Buffer wet(out.size(), 0.0f);
    for (std::size_t i = d; i < out.size(); ++i)
        wet[i] = out[i - d] + fb * wet[i - d];
    for (std::size_t i = d; i < out.size(); ++i)
        out[i] += mix * wet[i];
}

void MixInto(Span dst, ConstSpan src, float gain, std::size_t offset) {
    // Must come before the subtraction below, which would wrap round for an offset past the end.
    if (offset >= dst.size()) return;
    const std::size_t n = std::min(src.size(), dst.size() - offset);
    for (std::size_t i = 0; i < n; ++i)
        dst[offset + i] += gain * src[i];
}

void MixIntoLooped(Span dst, ConstSpan src, float gain, std::size_t offset) {
    const std::size_t n = dst.size();
    if (n == 0) return;
    // Contiguous runs, not a wrapping index per sample: each run is a plain vectorised mix.
    std::size_t at = offset % n;
    while (!src.empty()) {
        // With 10 samples in `dst`, an offset of 7 and 15 in `src`, the runs are 3, 10 and 2
        // samples long.
        const std::size_t run = std::min(src.size(), n - at);
        MixInto(dst, src.first(run), gain, at);
        src = src.subspan(run);
        at = 0;
    }
}

float Peak(ConstSpan in) {
    // Starting from 0 gives an empty buffer a peak of 0; a NaN sample fails both comparisons and
    // is passed over.
    float lo = 0.0f, hi = 0.0f;
    for (float s : in) {
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    return std::max(-lo, hi);
}

float Rms(ConstSpan in) {
    if (in.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : in)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(in.size())));
}

float Mean(ConstSpan in) {
    if (in.empty()) return 0.0f;
    // Four partial sums: the adds no longer wait on each other.
    double sum[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            sum[k] += in[i + k];
    }
    for (; i < in.size(); ++i)
        sum[0] += in[i];
    return static_cast<float>((sum[0] + sum[1] + sum[2] + sum[3]) / static_cast<double>(in.size()));
}

float MaxStep(ConstSpan in) {
    float m = 0.0f;
    for (std::size_t i = 1; i < in.size(); ++i)
        m = std::max(m, std::fabs(in[i] - in[i - 1]));
    // Fewer than two samples have no step and give 0.
    return m;
}

void RemoveDc(Span out) {
    const float m = Mean(out);
    for (float& s : out)
        s -= m;
}

void Level(Span out, float peak) {
    if (out.empty()) return;
    const float mean = Mean(out);
    float lo = 0.0f, hi = 0.0f;
    for (float s : out) {
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    // The peak as it will be once the mean is gone, so one pass can centre and scale: samples from
    // -0.2 to 0.6 with mean 0.1 give 0.5, and for a `peak` of 0.9 the gain is 1.8.
    const float p = std::max(hi - mean, mean - lo);
    const float g = p > 0.0f && std::isfinite(p) ? peak / p : 1.0f;
    for (float& s : out)
        s = (s - mean) * g;
}

void Normalize(Span out, float peak) {
    const float p = Peak(out);
    // Silence has nothing to scale and would divide by zero. Unlike Level, this keeps a constant
    // offset and scales it along.
    if (!(p > 0.0f) || !std::isfinite(p)) return;
    Gain(out, peak / p);
}

}  // namespace kb::synth
