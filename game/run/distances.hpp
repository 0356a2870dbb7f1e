// How distances of a run are measured and marked, and where its stages end.
#pragma once

#include <array>
#include <cstdint>

namespace kickback {

// Metres are 0.75 × the gun's world x.
inline constexpr float kMetresPerUnit = 0.75f;
// The best line, the pennant and the confetti stand at Best × 1.34 in world x (1.34, not
// 1 / 0.75: the marks sit a little past the distance they celebrate).
inline constexpr float kBestToWorld = 1.34f;

// End of each stage in world units from the cycle's origin; the same numbers are the goals at
// which guns are won (gun n + 1 at entry n - 1). A fresh gun with the starting upgrades flies
// about 160 units, and the coins of a run (one per metre) buy one or two upgrades early on, each
// worth some 10 % more distance. So the first goal sits a few runs away, and each later one
// asks for roughly 1.5 times the last: the worlds grow longer as the player grows stronger, and
// the ninth goal needs most upgrades bought, hours of play. The last entry is also the length
// of one full cycle of the nine worlds.
inline constexpr std::array<int32_t, 9> kStageEnds = {350,  800,  1400, 2200, 3300,
                                                      4700, 6500, 8800, 11600};

}  // namespace kickback
