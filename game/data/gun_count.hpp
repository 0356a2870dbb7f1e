// How many guns the game has. Everything that comes one per gun (the art, the flight tuning, the
// shot sounds, the armory's cards, the save file's bounds on a stored selection) is sized from
// this one number, so that adding a gun starts here and the compiler finds every list that is
// then one entry short.
#pragma once

namespace kickback {

inline constexpr int kGunCount = 9;

}  // namespace kickback
