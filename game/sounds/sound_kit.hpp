#pragma once

#include <cstdint>
#include <string>

#include "game/sounds/game_clips.hpp"
#include "platform/audio/synth.hpp"

// Shared helpers of the clip builders: each sound is a few layers rendered into buffers, placed
// in time, then finished to a common standard (no DC, silent ends, a chosen peak).
namespace kickback::sounds {

using kb::synth::Buffer;
using kb::synth::FilterKind;
using kb::synth::Tone;
using kb::synth::Wave;

Buffer Layer(double seconds);
std::size_t At(double seconds);

// A tone with a short linear attack and an exponential decay.
Buffer Pluck(double seconds, const Tone& tone, float decay, float attack = 0.002f);
// Filtered white noise with a short attack and an exponential decay.
Buffer NoiseBurst(double seconds, std::uint32_t seed, FilterKind kind, float hz, float q,
                  float decay, float attack = 0.0005f);
// Adds src into dst at `seconds`.
void Place(Buffer& dst, const Buffer& src, double seconds, float gain = 1.0f);

// Removes DC, fades both ends to silence and scales to `peak`.
kb::Clip Finish(std::string name, Buffer samples, float peak);

kb::Clip BuildMusica();
kb::Clip BuildExplosion();
kb::Clip BuildBox1();
kb::Clip BuildBox2();
kb::Clip BuildSuelo(int variant);  // 1 or 2
kb::Clip BuildWin();
kb::Clip BuildCountScore();
kb::Clip BuildZoom();
kb::Clip BuildBest();
kb::Clip BuildNewGun();
kb::Clip BuildTouch();
kb::Clip BuildTouchInfo();
kb::Clip BuildTouchGun();
kb::Clip BuildTouchLocked();
kb::Clip BuildCoin(int variant);    // 1..3
kb::Clip BuildShot(int gunNumber);  // 1..kGunCount

}  // namespace kickback::sounds
