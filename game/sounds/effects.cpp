// The game's effects: impacts, pickups, jingles and the interface clicks.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "game/sounds/sound_kit.hpp"

namespace kickback::sounds {

namespace synth = kb::synth;

namespace {

// One note of a jingle: a chip-style pulse an octave over a soft triangle.
void Note(Buffer& out, double at, double seconds, float midi, float decay, float gain,
          float duty = 0.25f) {
    // With midi 72 the pulse sounds near 523 Hz and the triangle near 262 Hz, so the written note
    // is the pulse's pitch and the triangle only adds body beneath it.
    const float hz = synth::NoteHz(midi);
    Buffer n = Layer(seconds);
    synth::AddTone(n, kSampleRate, Tone{.wave = Wave::Square, .hz = hz, .duty = duty, .amp = 0.5f});
    synth::AddTone(n, kSampleRate, Tone{.wave = Wave::Triangle, .hz = hz * 0.5f, .amp = 0.6f});
    // Both waves are summed first so that one envelope shapes them together. An exponential decay
    // never quite reaches zero, so the short fade after it keeps the end of the buffer from
    // clicking.
    synth::ApplyExpDecay(n, kSampleRate, decay, 0.003f);
    synth::FadeOut(n, kSampleRate, 0.01f);
    Place(out, n, at, gain);
}

// A bell-ish chime: sine with a quieter inharmonic partial.
Buffer Chime(double seconds, float hz, float decay) {
    // The 2.76 ratio is not a whole number, so that partial doesn't fuse with the fundamental and
    // gives the metallic colour. The triangle at twice the pitch reinforces the octave. For B5,
    // about 988 Hz, they lie near 2726 and 1976 Hz.
    Buffer b = Layer(seconds);
    synth::AddTone(b, kSampleRate, Tone{.wave = Wave::Sine, .hz = hz, .amp = 1.0f});
    synth::AddTone(b, kSampleRate, Tone{.wave = Wave::Sine, .hz = hz * 2.76f, .amp = 0.3f});
    synth::AddTone(b, kSampleRate, Tone{.wave = Wave::Triangle, .hz = hz * 2.0f, .amp = 0.2f});
    synth::ApplyExpDecay(b, kSampleRate, decay, 0.002f);
    return b;
}

}  // namespace

// A steady brown rumble and a white blast whose low-pass closes from 3000 to 120 Hz share one
// decay, then a falling sub-bass thump joins them.
kb::Clip BuildExplosion() {
    constexpr double kLen = kExplosionSeconds;
    Buffer out = Layer(kLen);
    synth::AddBrownNoise(out, 1001, 1.0f);
    Buffer blast = Layer(kLen);
    synth::AddWhiteNoise(blast, 1002, 1.0f);
    synth::FilterSweep(blast, kSampleRate, FilterKind::LowPass, 3000.0f, 120.0f, 0.8f);
    synth::MixInto(out, blast, 1.2f);
    // This has to come before the thump is mixed in: the Pluck brings its own, slightly longer
    // decay and would otherwise be damped twice.
    synth::ApplyExpDecay(out, kSampleRate, 0.25f, 0.002f);
    synth::MixInto(
        out, Pluck(kLen, Tone{.hz = 70.0f, .hzEnd = 28.0f, .sweepSeconds = 0.2f}, 0.3f, 0.002f),
        1.0f);
    // Clipping the whole mix glues the layers together but adds upper harmonics, which the
    // low-pass on the next line then tames. Swapping the two would leave that harshness in.
    synth::SoftClip(out, 2.5f);
    synth::OnePoleLowPass(out, kSampleRate, 5000.0f);
    return Finish("explosion", std::move(out), 0.9f);
}

kb::Clip BuildBox1() {
    // A wooden crate giving way: a hollow knock and a few splintering cracks.
    constexpr double kLen = kBox1Seconds;
    Buffer out = Layer(kLen);
    synth::MixInto(
        out, Pluck(kLen, Tone{.hz = 240.0f, .hzEnd = 150.0f, .sweepSeconds = 0.04f}, 0.05f), 0.7f);
    synth::MixInto(
        out, Pluck(kLen, Tone{.wave = Wave::Triangle, .hz = 480.0f, .hzEnd = 300.0f}, 0.04f), 0.2f);
    struct Crack {
        double at;
        float hz, decay, gain;
    };
    // Each row gives start time, band centre, decay and gain. The uneven gaps and pitches that
    // jump up and down keep the cracks from sounding like a regular rattle.
    static constexpr std::array<Crack, 4> kCracks{{{0.0, 900.0f, 0.020f, 1.0f},
                                                   {0.018, 1300.0f, 0.012f, 0.8f},
                                                   {0.05, 700.0f, 0.025f, 0.9f},
                                                   {0.09, 1100.0f, 0.015f, 0.6f}}};
    // Each crack takes the next seed, 1101 to 1104, so no two use the same noise. The hiss below
    // uses 1110, which leaves room for nine cracks before the seeds would meet.
    std::uint32_t seed = 1101;
    for (const Crack& c : kCracks) {
        // The band-pass lets through only a small part of the noise, hence the gain well above 1:
        // the first crack goes in at 2.5, the last at 1.5.
        Place(out, NoiseBurst(0.15, seed++, FilterKind::BandPass, c.hz, 3.0f, c.decay), c.at,
              2.5f * c.gain);
    }
    synth::MixInto(out, NoiseBurst(kLen, 1110, FilterKind::HighPass, 2500.0f, 0.7f, 0.06f), 0.25f);
    return Finish("box1", std::move(out), 0.6f);
}

kb::Clip BuildBox2() {
    // The bright pickup on top of the crate: two rising chimes.
    constexpr double kLen = kBox2Seconds;
    Buffer out = Layer(kLen);
    Place(out, Chime(0.3, synth::NoteHz(83.0f), 0.06f), 0.0, 0.8f);   // B5
    Place(out, Chime(0.5, synth::NoteHz(88.0f), 0.12f), 0.06, 1.0f);  // E6
    // The echo runs over the finished mix, so its repeats carry both chimes, which already overlap
    // because the second enters at 0.06 s while the first lasts 0.3 s.
    synth::Echo(out, kSampleRate, 0.09f, 0.3f, 0.3f);
    return Finish("box2", std::move(out), 0.45f);
}

// Every variant other than 2 gets the shorter length, the same test BuildSuelo makes, so length
// and sound agree for any number passed in.
double SueloSeconds(int variant) {
    return variant == 2 ? 0.28 : 0.25;
}

// Variant 2 is the heavier landing: lower, longer, with brighter dirt and a rebound. Any other
// value builds suelo1.
kb::Clip BuildSuelo(int variant) {
    // A body landing on earth: a low pitch-dropping thump under a puff of dirt.
    const bool second = variant == 2;
    const double len = SueloSeconds(variant);
    Buffer out = Layer(len);
    synth::MixInto(out,
                   Pluck(len,
                         Tone{.hz = second ? 95.0f : 120.0f,
                              .hzEnd = second ? 38.0f : 45.0f,
                              .sweepSeconds = second ? 0.10f : 0.08f},
                         second ? 0.09f : 0.07f, 0.002f),
                   1.0f);
    // The dirt is filtered and decayed in its own buffer, so the thump already in the mix keeps
    // its full length and tone.
    Buffer dirt = Layer(len);
    if (second) {
        synth::AddPinkNoise(dirt, 1202, 1.0f);
        synth::OnePoleLowPass(dirt, kSampleRate, 900.0f);
        synth::ApplyExpDecay(dirt, kSampleRate, 0.03f, 0.001f);
    } else {
        synth::AddBrownNoise(dirt, 1201, 1.0f);
        synth::OnePoleLowPass(dirt, kSampleRate, 600.0f);
        synth::ApplyExpDecay(dirt, kSampleRate, 0.04f, 0.001f);
    }
    synth::MixInto(out, dirt, second ? 0.9f : 0.6f);
    if (second) {
        // A small rebound.
        Place(out, Pluck(0.12, Tone{.hz = 80.0f, .hzEnd = 45.0f}, 0.03f, 0.002f), 0.09, 0.3f);
    }
    synth::SoftClip(out, 1.5f);
    return Finish(second ? "suelo2" : "suelo1", std::move(out), 0.7f);
}

// The three short notes start 0.09 s apart but last 0.2 s, so they overlap, and the top note
// enters on the same beat at 0.27 s.
kb::Clip BuildWin() {
    // C major arpeggio up to a held top C.
    Buffer out = Layer(kWinSeconds);
    Note(out, 0.00, 0.2, 72, 0.08f, 0.8f);
    Note(out, 0.09, 0.2, 76, 0.08f, 0.8f);
    Note(out, 0.18, 0.2, 79, 0.08f, 0.8f);
    // The top note is built by hand because Note can only decay, while this one must be held and
    // waver. It keeps Note's voicing, a pulse over a triangle an octave lower.
    Buffer top = Layer(0.8);
    synth::AddTone(top, kSampleRate,
                   Tone{.wave = Wave::Square,
                        .hz = synth::NoteHz(84),
                        .duty = 0.25f,
                        .amp = 0.5f,
                        .vibratoSemitones = 0.25f,
                        .vibratoHz = 6.0f});
    synth::AddTone(top, kSampleRate, Tone{.wave = Wave::Triangle, .hz = synth::NoteHz(72)});
    synth::ApplyAdsr(top, kSampleRate,
                     {.attack = 0.005f, .decay = 0.15f, .sustain = 0.6f, .release = 0.35f});
    Place(out, top, 0.27, 0.9f);
    synth::Echo(out, kSampleRate, 0.12f, 0.25f, 0.25f);
    return Finish("win", std::move(out), 0.7f);
}

kb::Clip BuildCountScore() {
    // The results panel plays this once as its count starts, so the clip is the whole count: one
    // short high tick per step of the count, climbing a little as the coins do.
    constexpr int kTicks = kCountSteps;
    constexpr double kStep = kCountStepSeconds;
    constexpr double kTick = kCountTickSeconds;
    Buffer out = Layer(kCountScoreSeconds);
    for (int i = 0; i < kTicks; ++i) {
        // Runs from 0 on the first tick to 1 on the last, so kCountSteps must be at least 2 or
        // this divides zero by zero. Pitch goes from 1760 to 2200 Hz and gain from 0.8 to 1.0.
        const float rise = static_cast<float>(i) / (kTicks - 1);
        const float hz = 1760.0f * (1.0f + 0.25f * rise);
        Buffer tick = Layer(kTick);
        synth::AddTone(tick, kSampleRate, Tone{.wave = Wave::Square, .hz = hz, .amp = 0.6f});
        synth::AddTone(tick, kSampleRate, Tone{.hz = hz * 1.5f, .amp = 0.3f});
        synth::ApplyExpDecay(tick, kSampleRate, 0.004f, 0.0005f);
        synth::FadeOut(tick, kSampleRate, 0.003f);
        // The start is multiplied out from the index rather than summed, so rounding can't drift
        // the ticks away from the count's steps.
        Place(out, tick, kStep * i, 0.8f + 0.2f * rise);
    }
    return Finish("countscore", std::move(out), 0.5f);
}

kb::Clip BuildZoom() {
    // The camera pulling out: a rising whoosh with a tone under it.
    constexpr double kLen = kZoomSeconds;
    Buffer out = Layer(kLen);
    synth::AddWhiteNoise(out, 1301, 1.0f);
    // The sweep is applied before the tone is added, so only the noise is filtered. The gain after
    // it makes up for what the band-pass removes, and the envelope at the end shapes noise and
    // tone as one.
    synth::FilterSweep(out, kSampleRate, FilterKind::BandPass, 300.0f, 2500.0f, 1.5f);
    synth::Gain(out, 2.0f);
    synth::AddTone(out, kSampleRate, Tone{.hz = 180.0f, .hzEnd = 720.0f, .amp = 0.3f});
    synth::ApplyAdsr(out, kSampleRate,
                     {.attack = 0.3f, .decay = 0.1f, .sustain = 0.8f, .release = 0.3f});
    return Finish("zoom", std::move(out), 0.6f);
}

// The 0.125 duty makes these notes thinner and brighter than the win jingle's, which use the
// default 0.25. The chime starts together with the last note, a fifth above it.
kb::Clip BuildBest() {
    // G major arpeggio climbing to a ringing top.
    Buffer out = Layer(kBestSeconds);
    Note(out, 0.00, 0.2, 79, 0.07f, 0.8f, 0.125f);
    Note(out, 0.07, 0.2, 83, 0.07f, 0.8f, 0.125f);
    Note(out, 0.14, 0.2, 86, 0.07f, 0.8f, 0.125f);
    Note(out, 0.21, 0.6, 91, 0.18f, 1.0f, 0.125f);
    Place(out, Chime(0.5, synth::NoteHz(98), 0.12f), 0.21, 0.25f);
    synth::Echo(out, kSampleRate, 0.1f, 0.3f, 0.3f);
    return Finish("best", std::move(out), 0.7f);
}

kb::Clip BuildNewGun() {
    // The new gun cocked, then a fanfare over a held chord.
    Buffer out = Layer(kNewGunSeconds);
    // Both clicks are over by 0.13 s, leaving a short gap before the arpeggio starts at 0.18 s.
    Place(out, NoiseBurst(0.05, 1401, FilterKind::BandPass, 3000.0f, 4.0f, 0.006f), 0.0, 2.0f);
    Place(out, NoiseBurst(0.05, 1402, FilterKind::BandPass, 2200.0f, 4.0f, 0.009f), 0.08, 2.0f);
    static constexpr std::array<float, 5> kArp{72, 76, 79, 84, 88};
    for (std::size_t i = 0; i < kArp.size(); ++i) {
        // Starts fall at 0.18, 0.245, 0.31, 0.375 and 0.44 s, so the chord at 0.5 s arrives almost
        // on the next beat, under the tail of the last note.
        Note(out, 0.18 + 0.065 * static_cast<double>(i), 0.2, kArp[i], 0.07f, 0.7f);
    }
    Buffer chord = Layer(0.9);
    for (float midi : {72.0f, 76.0f, 79.0f}) {
        synth::AddTone(chord, kSampleRate,
                       Tone{.wave = Wave::Saw,
                            .hz = synth::NoteHz(midi),
                            .amp = 0.4f,
                            .vibratoSemitones = 0.15f,
                            .vibratoHz = 5.5f});
    }
    // Three stacked saws are rich in high harmonics. The low-pass dulls them so that the chord
    // sits behind the arpeggio.
    synth::Filter(chord, kSampleRate, FilterKind::LowPass, 2500.0f);
    synth::ApplyAdsr(chord, kSampleRate,
                     {.attack = 0.02f, .decay = 0.2f, .sustain = 0.6f, .release = 0.4f});
    Place(out, chord, 0.5, 0.8f);
    synth::Echo(out, kSampleRate, 0.13f, 0.25f, 0.2f);
    return Finish("newgun", std::move(out), 0.75f);
}

// A quick falling blip. The noise goes in after the tone's decay and has a much shorter one of its
// own, so it is heard only as the click at the start.
kb::Clip BuildTouch() {
    Buffer out = Layer(kTouchSeconds);
    synth::AddTone(out, kSampleRate, Tone{.hz = 1000.0f, .hzEnd = 700.0f});
    synth::ApplyExpDecay(out, kSampleRate, 0.015f, 0.001f);
    synth::MixInto(out, NoiseBurst(0.06, 1501, FilterKind::HighPass, 4000.0f, 0.7f, 0.003f), 0.2f);
    return Finish("touch", std::move(out), 0.5f);
}

// Two soft notes rising a fifth, the second entering 0.02 s before the first ends.
kb::Clip BuildTouchInfo() {
    Buffer out = Layer(kTouchInfoSeconds);
    Place(out, Pluck(0.08, Tone{.wave = Wave::Triangle, .hz = synth::NoteHz(79)}, 0.03f), 0.0);
    Place(out, Pluck(0.11, Tone{.wave = Wave::Triangle, .hz = synth::NoteHz(86)}, 0.035f), 0.06);
    return Finish("touchinfo", std::move(out), 0.5f);
}

kb::Clip BuildTouchGun() {
    // A slide racked: two metallic clacks with a ring.
    Buffer out = Layer(kTouchGunSeconds);
    Place(out, NoiseBurst(0.08, 1601, FilterKind::BandPass, 3200.0f, 4.0f, 0.006f), 0.0, 2.5f);
    // The second clack is lower and rings longer than the first, so the pair is heard as two
    // different movements and not a repeat.
    Place(out, NoiseBurst(0.12, 1602, FilterKind::BandPass, 2400.0f, 4.0f, 0.010f), 0.09, 2.5f);
    synth::MixInto(out, Pluck(0.25, Tone{.hz = 2900.0f}, 0.03f), 0.2f);
    return Finish("touchgun", std::move(out), 0.6f);
}

kb::Clip BuildTouchLocked() {
    // Refused: two low buzzes.
    Buffer out = Layer(kTouchLockedSeconds);
    // The first buzz ends at 0.09 s and the second runs from 0.13 to 0.25 s. The 0.04 s of silence
    // between them is what makes two buzzes of one pitch distinct.
    for (auto [at, len] : {std::pair{0.0, 0.09}, std::pair{0.13, 0.12}}) {
        Buffer b = Layer(len);
        synth::AddTone(b, kSampleRate, Tone{.wave = Wave::Square, .hz = 140.0f, .duty = 0.35f});
        synth::Filter(b, kSampleRate, FilterKind::LowPass, 1800.0f);
        synth::ApplyAdsr(b, kSampleRate,
                         {.attack = 0.004f, .decay = 0.02f, .sustain = 0.8f, .release = 0.02f});
        Place(out, b, at);
    }
    return Finish("touchlocked", std::move(out), 0.55f);
}

kb::Clip BuildCoin(int variant) {
    // The classic coin: a short note then a fourth above, ringing. Each variant a tone higher.
    static constexpr std::array<float, 3> kBase{83, 85, 87};  // B5, C#6, D#6
    // Out-of-range variants are pulled to the nearest one, 0 to 1 and 7 to 3, which keeps the
    // table index within 0 to 2. The clip's name is built from the clamped number too.
    const int v = std::clamp(variant, 1, 3);
    const float base = kBase[static_cast<std::size_t>(v - 1)];
    Buffer out = Layer(kCoinSeconds);
    Buffer first = Layer(0.07);
    synth::AddTone(first, kSampleRate,
                   Tone{.wave = Wave::Square, .hz = synth::NoteHz(base), .amp = 0.6f});
    // The first note has no decay, so it holds its level and needs this fade to stop cleanly at
    // 0.07 s, exactly where the second begins. For variant 1 that is B5 followed by E6.
    synth::FadeOut(first, kSampleRate, 0.004f);
    Place(out, first, 0.0);
    Buffer second = Layer(0.33);
    synth::AddTone(second, kSampleRate,
                   Tone{.wave = Wave::Square, .hz = synth::NoteHz(base + 5), .amp = 0.6f});
    synth::ApplyExpDecay(second, kSampleRate, 0.09f, 0.002f);
    Place(out, second, 0.07);
    return Finish("coin" + std::to_string(v), std::move(out), 0.5f);
}

}  // namespace kickback::sounds
