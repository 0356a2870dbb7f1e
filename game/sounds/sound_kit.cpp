#include "game/sounds/sound_kit.hpp"

#include <algorithm>

namespace kickback::sounds {

namespace synth = kb::synth;

Buffer Layer(double seconds) {
    return synth::Silence(seconds, kSampleRate);
}

std::size_t At(double seconds) {
    return synth::Samples(seconds, kSampleRate);
}

namespace {

// An exponential decay is 70 dB down after eight time constants: rendering a layer beyond that
// only costs start-up time.
double Audible(double seconds, float decay, float attack) {
    return std::min(seconds, static_cast<double>(attack) + 8.0 * decay);
}

}  // namespace

Buffer Pluck(double seconds, const Tone& tone, float decay, float attack) {
    Buffer b = Layer(Audible(seconds, decay, attack));
    synth::AddTone(b, kSampleRate, tone);
    synth::ApplyExpDecay(b, kSampleRate, decay, attack);
    return b;
}

Buffer NoiseBurst(double seconds, std::uint32_t seed, FilterKind kind, float hz, float q,
                  float decay, float attack) {
    Buffer b = Layer(Audible(seconds, decay, attack));
    synth::AddWhiteNoise(b, seed, 1.0f);
    synth::Filter(b, kSampleRate, kind, hz, q);
    synth::ApplyExpDecay(b, kSampleRate, decay, attack);
    return b;
}

void Place(Buffer& dst, const Buffer& src, double seconds, float gain) {
    synth::MixInto(dst, src, gain, At(seconds));
}

kb::Clip Finish(std::string name, Buffer samples, float peak) {
    // Level first: the fades then pin both ends to exact silence. They touch a few hundred
    // samples, so the peak and mean barely move.
    synth::Level(samples, peak);
    // 2 ms in keeps the attack's punch; 10 ms out hides wherever a tail was cut.
    synth::FadeIn(samples, kSampleRate, 0.002f);
    synth::FadeOut(samples, kSampleRate, 0.010f);
    return kb::MakeClip(std::move(name), kSampleRate, std::move(samples));
}

}  // namespace kickback::sounds
