// One shot per gun. Most guns share one recipe -- a bright crack, a noise body whose cutoff
// falls, and a low pitch-dropping thump, driven into soft clipping -- and differ in its numbers:
// small guns are short and high, big guns long and low. The shotgun, rocket launcher and ray gun
// add layers of their own.
#include <algorithm>
#include <iterator>
#include <string>

#include "game/data/gun_count.hpp"
#include "game/sounds/sound_kit.hpp"

namespace kickback::sounds {

namespace synth = kb::synth;

namespace {

struct ShotRecipe {
    float seconds;
    std::uint32_t seed;
    // crack: the first few milliseconds, band-passed noise
    float crackAmp, crackHz, crackQ, crackDecay;
    // body: low-passed noise, cutoff falling over the clip
    float bodyAmp, bodyHzStart, bodyHzEnd, bodyDecay;
    // thump: a sine dropping in pitch
    float thumpAmp, thumpHz, thumpHzEnd, thumpSweep, thumpDecay;
    float drive;
    float echoDelay, echoFeedback, echoMix;
};

// clang-format off
constexpr ShotRecipe kRecipes[] = {
    // len   seed  crack: amp  hz     q    decay   body: amp  hz0    hz1   decay  thump: amp hz    hz1  sweep  decay   drive  echo: delay fb   mix
    {0.30f, 101, 0.8f, 2500.0f, 1.2f, 0.012f, 0.9f, 4000.0f, 600.0f, 0.050f, 0.8f, 180.0f, 60.0f, 0.06f, 0.07f, 2.0f, 0.07f, 0.25f, 0.25f},  // pistol
    {0.45f, 202, 0.9f, 1800.0f, 0.9f, 0.015f, 1.0f, 3000.0f, 350.0f, 0.090f, 1.0f, 130.0f, 45.0f, 0.08f, 0.12f, 2.5f, 0.09f, 0.30f, 0.30f},  // revolver
    {0.16f, 303, 0.8f, 3500.0f, 1.5f, 0.008f, 0.7f, 5000.0f, 1200.0f, 0.030f, 0.5f, 260.0f, 110.0f, 0.03f, 0.035f, 1.8f, 0.0f, 0.0f, 0.0f},  // submachine gun
    {0.68f, 404, 0.7f, 1500.0f, 0.7f, 0.020f, 1.2f, 2500.0f, 250.0f, 0.140f, 1.1f, 100.0f, 35.0f, 0.10f, 0.18f, 3.0f, 0.11f, 0.25f, 0.20f},  // shotgun
    {0.24f, 505, 1.0f, 3200.0f, 1.0f, 0.010f, 0.9f, 6500.0f, 1400.0f, 0.040f, 0.7f, 210.0f, 75.0f, 0.04f, 0.05f, 2.4f, 0.05f, 0.20f, 0.20f},  // assault rifle
    {1.10f, 606, 1.2f, 4000.0f, 0.8f, 0.006f, 1.0f, 6000.0f, 300.0f, 0.120f, 1.0f, 90.0f, 30.0f, 0.12f, 0.20f, 2.8f, 0.16f, 0.45f, 0.45f},  // sniper rifle
    {0.10f, 707, 0.6f, 3000.0f, 2.0f, 0.006f, 0.6f, 4000.0f, 1500.0f, 0.020f, 0.5f, 300.0f, 140.0f, 0.02f, 0.025f, 1.6f, 0.0f, 0.0f, 0.0f},  // minigun
    {0.90f, 808, 0.5f, 1200.0f, 0.8f, 0.015f, 0.6f, 2000.0f, 300.0f, 0.080f, 0.9f, 120.0f, 40.0f, 0.10f, 0.15f, 1.5f, 0.12f, 0.30f, 0.20f},  // rocket launcher
};
// clang-format on
// One recipe per gun but the last: the ray gun's shot is synthesised by a recipe of its own.
static_assert(std::size(kRecipes) == kGunCount - 1);

Buffer RenderShot(const ShotRecipe& r) {
    Buffer out = Layer(r.seconds);
    synth::MixInto(
        out, NoiseBurst(r.seconds, r.seed, FilterKind::BandPass, r.crackHz, r.crackQ, r.crackDecay),
        r.crackAmp * 2.5f);  // a band-pass keeps little energy: lift it back

    Buffer body = Layer(std::min(r.seconds, 8.0f * r.bodyDecay));
    synth::AddWhiteNoise(body, r.seed * 7u + 1u, 1.0f);
    synth::FilterSweep(body, kSampleRate, FilterKind::LowPass, r.bodyHzStart, r.bodyHzEnd, 0.9f);
    synth::ApplyExpDecay(body, kSampleRate, r.bodyDecay, 0.001f);
    synth::MixInto(out, body, r.bodyAmp);

    synth::MixInto(out,
                   Pluck(r.seconds,
                         Tone{.wave = Wave::Sine,
                              .hz = r.thumpHz,
                              .hzEnd = r.thumpHzEnd,
                              .sweepSeconds = r.thumpSweep},
                         r.thumpDecay, 0.001f),
                   r.thumpAmp);

    synth::SoftClip(out, r.drive);
    if (r.echoMix > 0.0f) synth::Echo(out, kSampleRate, r.echoDelay, r.echoFeedback, r.echoMix);
    return out;
}

// The pump's two clacks after the blast.
void AddPump(Buffer& out) {
    Place(out, NoiseBurst(0.05, 411, FilterKind::BandPass, 2600.0f, 3.0f, 0.006f), 0.44, 0.9f);
    Place(out, NoiseBurst(0.05, 412, FilterKind::BandPass, 1900.0f, 3.0f, 0.008f), 0.55, 1.0f);
}

// The rocket's whoosh: noise whose band climbs as the rocket leaves.
void AddWhoosh(Buffer& out) {
    Buffer w = Layer(0.85);
    synth::AddWhiteNoise(w, 811, 1.0f);
    synth::FilterSweep(w, kSampleRate, FilterKind::BandPass, 350.0f, 3200.0f, 1.8f);
    synth::ApplyAdsr(w, kSampleRate,
                     {.attack = 0.04f, .decay = 0.3f, .sustain = 0.35f, .release = 0.3f});
    Place(out, w, 0.02, 1.6f);
    Buffer rumble = Layer(0.8);
    synth::AddBrownNoise(rumble, 812, 1.0f);
    synth::ApplyExpDecay(rumble, kSampleRate, 0.25f, 0.005f);
    Place(out, rumble, 0.0, 0.7f);
}

constexpr double kRaySeconds = 0.55;

// The ray gun has no powder: a falling, wobbling zap with a sparkle.
Buffer RenderRay() {
    constexpr double kLen = kRaySeconds;
    Buffer out = Layer(kLen);
    synth::AddTone(out, kSampleRate,
                   Tone{.wave = Wave::Square,
                        .hz = 1700.0f,
                        .hzEnd = 240.0f,
                        .sweepSeconds = 0.28f,
                        .duty = 0.3f,
                        .amp = 0.5f,
                        .vibratoSemitones = 0.8f,
                        .vibratoHz = 32.0f});
    synth::AddTone(out, kSampleRate,
                   Tone{.wave = Wave::Sine,
                        .hz = 2600.0f,
                        .hzEnd = 420.0f,
                        .sweepSeconds = 0.22f,
                        .amp = 0.45f});
    synth::ApplyExpDecay(out, kSampleRate, 0.12f, 0.002f);
    synth::MixInto(out, NoiseBurst(kLen, 911, FilterKind::HighPass, 5000.0f, 0.7f, 0.02f), 0.5f);
    synth::Filter(out, kSampleRate, FilterKind::LowPass, 7000.0f);
    synth::Echo(out, kSampleRate, 0.085f, 0.35f, 0.4f);
    return out;
}

}  // namespace

double ShotSeconds(int gunNumber) {
    const int gun = std::clamp(gunNumber, 1, kGunCount);
    return gun == kGunCount ? kRaySeconds : kRecipes[gun - 1].seconds;
}

kb::Clip BuildShot(int gunNumber) {
    const int gun = std::clamp(gunNumber, 1, kGunCount);
    const std::string name = "shot" + std::to_string(gun);
    if (gun == kGunCount) return Finish(name, RenderRay(), 0.85f);

    const ShotRecipe& r = kRecipes[gun - 1];
    Buffer out = RenderShot(r);
    if (gun == 4) AddPump(out);
    if (gun == 5) {
        // The rifle's bolt: a short metallic bark over the blast.
        synth::MixInto(
            out,
            Pluck(r.seconds, Tone{.wave = Wave::Square, .hz = 900.0f, .hzEnd = 400.0f, .amp = 0.3f},
                  0.025f, 0.001f),
            1.0f);
    }
    if (gun == 7) {
        // The minigun's motor: a low buzz under each very short round.
        synth::MixInto(
            out, Pluck(r.seconds, Tone{.wave = Wave::Square, .hz = 110.0f, .amp = 0.25f}, 0.05f),
            1.0f);
    }
    if (gun == 8) AddWhoosh(out);
    return Finish(name, std::move(out), 0.9f);
}

}  // namespace kickback::sounds
