#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/sounds/sound_timing.hpp"
#include "platform/audio/audio_clip.hpp"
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

// Each clip's length, in the numbers its builder lays the clip out over: a clip no device will
// play is stood in for by its name and this length, and nothing is built.
inline constexpr double kExplosionSeconds = 1.0;
inline constexpr double kBox1Seconds = 0.4;
inline constexpr double kBox2Seconds = 0.6;
inline constexpr double kWinSeconds = 1.3;
// One tick per step of the count, the last one's tail, and a little room to fade.
inline constexpr double kCountTickSeconds = 0.018;
inline constexpr double kCountScoreSeconds =
    kCountStepSeconds * (kCountSteps - 1) + kCountTickSeconds + 0.01;
inline constexpr double kZoomSeconds = 0.75;
inline constexpr double kBestSeconds = 1.0;
inline constexpr double kNewGunSeconds = 1.5;
inline constexpr double kTouchSeconds = 0.06;
inline constexpr double kTouchInfoSeconds = 0.17;
inline constexpr double kTouchGunSeconds = 0.25;
inline constexpr double kTouchLockedSeconds = 0.3;
inline constexpr double kCoinSeconds = 0.4;
double SueloSeconds(int variant);
double ShotSeconds(int gunNumber);
std::size_t MusicaFrames();  // the loop is laid out in samples, on its beat grid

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
