#pragma once

#include <array>
#include <vector>

#include "game/data/gun_count.hpp"
#include "platform/audio/audio_clip.hpp"

namespace kickback::sounds {

// Every clip the sound manager plays, synthesised in code. Each clip's name is its field's name;
// the shots are "shot1".."shot9" in gun-number order.
struct GameClips {
    kb::Clip musica;  // the seamless music loop
    kb::Clip explosion;
    kb::Clip box1;  // crate break; sounds together with box2
    kb::Clip box2;  // pickup chime
    kb::Clip suelo1;
    kb::Clip suelo2;
    kb::Clip win;
    kb::Clip countscore;
    kb::Clip zoom;
    kb::Clip best;
    kb::Clip newgun;
    kb::Clip touch;
    kb::Clip touchinfo;
    kb::Clip touchgun;
    kb::Clip touchlocked;
    kb::Clip coin1;
    kb::Clip coin2;
    kb::Clip coin3;
    // 1 pistol, 2 revolver, 3 submachine gun, 4 shotgun, 5 assault rifle, 6 sniper rifle,
    // 7 minigun, 8 rocket launcher, 9 ray gun (index = gun number - 1).
    std::array<kb::Clip, kGunCount> shots;
};

// Builds every clip afresh. Deterministic: two calls give identical samples.
GameClips Synthesize();

// The game's shared clips. Each is synthesised once, by whichever comes first: the background
// thread that StartSynthesis starts, or the first use here (which waits for the thread if it is
// building that very clip). Either way its samples are those Synthesize gives. The thread only
// ever touches the clips; the host and the game stay on their one thread.
//
// Starts the background synthesis (once per process; later calls do nothing), so that the first
// frame does not wait for every sound. The process waits for it at exit.
void StartSynthesis();
// Every clip, waiting for those still being built.
const GameClips& Clips();
// One clip of the set, e.g. NamedClip(&GameClips::zoom).
kb::Clip NamedClip(kb::Clip GameClips::*clip);
// The shot of gun `gunNumber` (1..kGunCount); nullptr for any other number.
kb::Clip ShotClip(int gunNumber);

// The music loop's name and rate without its samples, for a game with no sound device: there
// the loop only plays until stopped, nobody hears it, and synthesising it would be a tenth of a
// headless start.
kb::Clip SilentMusic();

// Every clip of `clips`, music first, shots last.
std::vector<kb::Clip> AllClips(const GameClips& clips);

// The sample rate every clip is built at: the device resamples, and half the device rate keeps
// start-up synthesis within a few milliseconds with nothing lost on a phone speaker.
inline constexpr int kSampleRate = 22050;

// The results panel's count: its steps come two logic frames apart, and the count clip has one
// tick on each step, so what is heard lands on what is shown.
inline constexpr int kCountSteps = 30;
inline constexpr double kCountStepSeconds = 2.0 / 60.0;

}  // namespace kickback::sounds
