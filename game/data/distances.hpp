// How distances of a run are measured and marked, and where its stages end.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "game/data/gun_count.hpp"

namespace kickback {

// Metres are 0.75 × the gun's world x.
inline constexpr float kMetresPerUnit = 0.75f;
// The best line, the pennant and the confetti stand at Best × 1.34 in world x (1.34, not
// 1 / 0.75: the marks sit a little past the distance they celebrate).
inline constexpr float kBestToWorld = 1.34f;

// End of each stage in world units from the cycle's origin; the same numbers are the goals at
// which guns are won (gun n + 1 at entry n - 1). Set from how a person plays, as the autoplay
// bot's person mode does (docs/balance.md, remade by scripts/balance): a new player's first
// runs fly 60 to 140 m, so gun 2 comes within the first five; each later goal asks for a few
// more runs of upgrades than the last, and the ninth gun comes after an hour or two of play.
// The exact bot, which no person matches, wins them all far sooner. The last entry is the end
// of the ninth world and the length of one full cycle of them.
// One entry per gun: the progress display wins a gun at each entry until the count of guns won
// equals the number of entries, so a longer table would hand out guns the game does not have.
inline constexpr auto kStageEnds =
    std::to_array<int32_t>({115, 400, 800, 1250, 1700, 2200, 2800, 3500, 4300});
static_assert(kStageEnds.size() == kGunCount);
// The goals that win a gun: gun n + 1 at kStageEnds[n - 1] for the guns after the first. The
// last entry ends the ninth world but wins nothing.
inline constexpr int kGoalCount = kGunCount - 1;

// The whole metres a run must be shown at to have surely passed world x `x`: rounded up, so a
// goal of 86.25 m asks for 87 m (a run shown at 86 m may be short of it).
inline int MetresToReach(float x) {
    return static_cast<int>(std::ceil(static_cast<double>(x) * kMetresPerUnit - 1e-9));
}

}  // namespace kickback
