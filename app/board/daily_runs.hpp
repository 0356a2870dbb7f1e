// Real daily runs, flown by the game's own bot with the day's loadout: the board's tests and its
// load tool send these, made at the time they run by the build they test.
#pragma once

#include <cstdint>
#include <vector>

#include "game/replay/run_file.hpp"

namespace kickback::board {

// `runs` runs of one bot session (a person's play, from `seed`) on the daily world of `day`, or
// on the ordinary world when `daily` is false. Plays in a host of its own with a scratch data
// folder; no other game may be alive in the process meanwhile.
std::vector<RunRecord> BotRuns(int32_t day, int runs, uint64_t seed, bool daily = true);

}  // namespace kickback::board
