// The music loop: four bars of an upbeat minor-key chiptune (Am F C G) with drums, an octave
// bass, offbeat chord stabs and a pulse lead with a dotted echo.
//
// Seamless by construction: every note is rendered once and pasted into the loop with
// MixIntoLooped, so whatever rings past the last sample continues at the first, exactly as it
// would if the loop had been played twice. Only per-sample (memoryless) processing is applied to
// the whole loop afterwards, so the join stays intact.
#include <array>
#include <map>
#include <utility>

#include "game/sounds/sound_kit.hpp"

namespace kickback::sounds {

namespace synth = kb::synth;

namespace {

// 147 bpm puts a sixteenth on exactly 2250 samples at 22.05 kHz: no rounding drift in the grid.
constexpr std::size_t kSixteenth = 2250;
constexpr std::size_t kBar = 16 * kSixteenth;
constexpr std::size_t kBars = 4;
constexpr std::size_t kLoop = kBars * kBar;

constexpr double Seconds(std::size_t samples) {
    return static_cast<double>(samples) / kSampleRate;
}

struct Chord {
    int bassRoot;
    std::array<int, 3> stab;
};

constexpr std::array<Chord, kBars> kChords{{
    {45, {69, 72, 76}},  // Am
    {41, {65, 69, 72}},  // F
    {48, {64, 67, 72}},  // C
    {43, {67, 71, 74}},  // G
}};

struct LeadNote {
    int step;    // sixteenths from the loop's start
    int length;  // sixteenths
    int midi;
};

constexpr LeadNote kLead[] = {
    {0, 2, 81},  {2, 2, 84},  {4, 2, 88},  {6, 2, 84},  {8, 3, 86},  {11, 1, 84},
    {12, 4, 83}, {16, 2, 81}, {18, 2, 84}, {20, 2, 89}, {22, 2, 88}, {24, 3, 86},
    {27, 1, 84}, {28, 4, 81}, {32, 2, 79}, {34, 2, 84}, {36, 2, 88}, {38, 2, 91},
    {40, 3, 88}, {43, 1, 86}, {44, 4, 84}, {48, 2, 83}, {50, 2, 86}, {52, 2, 91},
    {54, 2, 86}, {56, 2, 83}, {58, 2, 86}, {60, 2, 88}, {62, 2, 83},
};

Buffer Kick() {
    Buffer b = Layer(0.28);
    synth::AddTone(b, kSampleRate, Tone{.hz = 150.0f, .hzEnd = 45.0f, .sweepSeconds = 0.045f});
    synth::ApplyExpDecay(b, kSampleRate, 0.09f, 0.001f);
    synth::MixInto(b, NoiseBurst(0.01, 2001, FilterKind::LowPass, 3000.0f, 0.7f, 0.002f), 0.3f);
    synth::SoftClip(b, 1.5f);
    synth::FadeOut(b, kSampleRate, 0.02f);
    return b;
}

Buffer Snare() {
    Buffer b = NoiseBurst(0.2, 2002, FilterKind::BandPass, 1800.0f, 0.8f, 0.05f, 0.001f);
    synth::Gain(b, 1.6f);
    synth::MixInto(b, Pluck(0.2, Tone{.hz = 190.0f, .hzEnd = 160.0f}, 0.04f, 0.001f), 0.6f);
    synth::FadeOut(b, kSampleRate, 0.02f);
    return b;
}

Buffer Hat(double seconds, float decay, std::uint32_t seed) {
    Buffer b = NoiseBurst(seconds, seed, FilterKind::HighPass, 7000.0f, 0.7f, decay, 0.0005f);
    synth::FadeOut(b, kSampleRate, 0.005f);
    return b;
}

Buffer BassNote(int midi) {
    const float hz = synth::NoteHz(static_cast<float>(midi));
    Buffer b = synth::Silence(Seconds(kSixteenth * 2 * 8 / 10), kSampleRate);
    synth::AddTone(b, kSampleRate, Tone{.wave = Wave::Saw, .hz = hz, .amp = 0.7f});
    synth::AddTone(b, kSampleRate, Tone{.hz = hz * 0.5f, .amp = 0.5f});  // sub for weight
    synth::Filter(b, kSampleRate, FilterKind::LowPass, 1100.0f, 1.1f);
    synth::ApplyAdsr(b, kSampleRate,
                     {.attack = 0.003f, .decay = 0.06f, .sustain = 0.6f, .release = 0.02f});
    return b;
}

Buffer Stab(const std::array<int, 3>& notes) {
    Buffer b = Layer(0.09);
    for (int midi : notes) {
        synth::AddTone(
            b, kSampleRate,
            Tone{
                .wave = Wave::Square, .hz = synth::NoteHz(static_cast<float>(midi)), .amp = 0.33f});
    }
    synth::OnePoleLowPass(b, kSampleRate, 2500.0f);
    synth::ApplyAdsr(b, kSampleRate,
                     {.attack = 0.002f, .decay = 0.03f, .sustain = 0.5f, .release = 0.03f});
    return b;
}

Buffer LeadVoice(int midi, int sixteenths) {
    Buffer b = synth::Silence(Seconds(kSixteenth * static_cast<std::size_t>(sixteenths)) * 0.9,
                              kSampleRate);
    synth::AddTone(b, kSampleRate,
                   Tone{.wave = Wave::Square,
                        .hz = synth::NoteHz(static_cast<float>(midi)),
                        .duty = 0.25f,
                        .vibratoSemitones = 0.12f,
                        .vibratoHz = 5.5f});
    synth::ApplyAdsr(b, kSampleRate,
                     {.attack = 0.004f, .decay = 0.08f, .sustain = 0.65f, .release = 0.03f});
    return b;
}

}  // namespace

std::size_t MusicaFrames() {
    return kLoop;
}

kb::Clip BuildMusica() {
    Buffer loop(MusicaFrames(), 0.0f);
    auto paste = [&](const Buffer& b, std::size_t at, float gain) {
        synth::MixIntoLooped(loop, b, gain, at);
    };

    const Buffer kick = Kick(), snare = Snare();
    const Buffer closedHat = Hat(0.04, 0.012f, 2003), openHat = Hat(0.12, 0.04f, 2004);
    for (std::size_t beat = 0; beat < kBars * 4; ++beat) {
        const std::size_t at = beat * 4 * kSixteenth;
        paste(kick, at, 0.9f);
        if (beat % 2 == 1) paste(snare, at, 0.55f);
        paste(openHat, at + 2 * kSixteenth, 0.22f);
        paste(closedHat, at + kSixteenth, 0.12f);
        paste(closedHat, at + 3 * kSixteenth, 0.12f);
    }

    std::map<int, Buffer> bassNotes;  // eight distinct notes: render each once
    for (std::size_t bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        const Buffer stab = Stab(chord.stab);
        for (std::size_t eighth = 0; eighth < 8; ++eighth) {
            const int midi = chord.bassRoot + (eighth % 2 == 1 ? 12 : 0);
            auto it = bassNotes.try_emplace(midi).first;
            if (it->second.empty()) it->second = BassNote(midi);
            const std::size_t at = bar * kBar + eighth * 2 * kSixteenth;
            paste(it->second, at, 0.5f);
            if (eighth % 2 == 1) paste(stab, at, 0.16f);
        }
    }

    // Dotted-eighth echo: each lead note again three sixteenths later, quieter, and once more.
    std::map<std::pair<int, int>, Buffer> leadVoices;
    for (const LeadNote& n : kLead) {
        Buffer& voice = leadVoices[{n.midi, n.length}];
        if (voice.empty()) voice = LeadVoice(n.midi, n.length);
        const std::size_t at = static_cast<std::size_t>(n.step) * kSixteenth;
        paste(voice, at, 0.3f);
        paste(voice, at + 3 * kSixteenth, 0.1f);
        paste(voice, at + 6 * kSixteenth, 0.035f);
    }

    synth::SoftClip(loop, 1.1f);
    synth::Level(loop, 0.7f);
    return kb::MakeClip("musica", kSampleRate, std::move(loop));
}

}  // namespace kickback::sounds
