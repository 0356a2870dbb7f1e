#pragma once

#include <array>
#include <vector>

#include "game/data/gun_count.hpp"
#include "game/sounds/sound_timing.hpp"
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

// Every clip's stand-in: its name, rate and length without samples, for a game with no sound
// device. There nobody hears a clip, yet it plays, counts and ends exactly as the clip would
// (one-shots end by their length), and synthesising the set would cost a headless replay a few
// per cent of its work. Built once, from the lengths the builders lay their clips out over.
const GameClips& StandIns();
// One stand-in of the set, e.g. StandIn(&GameClips::zoom).
kb::Clip StandIn(kb::Clip GameClips::*clip);
// The stand-in for gun `gunNumber`'s shot; nullptr for any number that is no gun.
kb::Clip ShotStandIn(int gunNumber);

// Every clip of `clips`, music first, shots last.
std::vector<kb::Clip> AllClips(const GameClips& clips);

}  // namespace kickback::sounds
