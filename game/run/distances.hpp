// How distances of a run are measured and marked.
#pragma once

namespace kickback {

// Metres are 0.75 × the gun's world x.
inline constexpr float kMetresPerUnit = 0.75f;
// The best line, the pennant and the confetti stand at Best × 1.34 in world x (1.34, not
// 1 / 0.75: the marks sit a little past the distance they celebrate).
inline constexpr float kBestToWorld = 1.34f;

}  // namespace kickback
