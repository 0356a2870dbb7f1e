// The numbers the game's clips are built on, shared by the clip builders and whoever plays the
// clips in time with the game.
#pragma once

namespace kickback::sounds {

// The sample rate every clip is built at: the device resamples, and half the device rate keeps
// start-up synthesis within a few milliseconds with nothing lost on a phone speaker.
inline constexpr int kSampleRate = 22050;

// The results panel's count: its steps come two logic frames apart, and the count clip has one
// tick on each step, so what is heard lands on what is shown.
inline constexpr int kCountSteps = 30;
inline constexpr double kCountStepSeconds = 2.0 / 60.0;

}  // namespace kickback::sounds
