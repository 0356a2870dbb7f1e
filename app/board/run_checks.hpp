// What the board asks of a run before it spends a replay on it: a daily run of the day it is
// sent for, recorded by a build whose simulation this one repeats, flown with the day's
// loadout, and inside bounds that a real run keeps. Each refusal is one sentence for the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/replay/run_file.hpp"

namespace kickback::board {

// A daily run is a person's flight over one world: twenty minutes of frames is far more than
// any real one (the gun comes to rest in well under two), and a replay's time grows with them.
inline constexpr uint32_t kMaxBoardFrames = 60u * 60 * 20;
// Each visit to the pause panel is one pause.
inline constexpr size_t kMaxBoardPauses = 2000;

struct CodeCheck {
    std::optional<RunRecord> run;
    int status = 0;  // when refused: 400 (cannot be read) or 422 (refused as a run)
    std::string error;
};

// Decodes `code` and checks it against `day` (the day in the address).
CodeCheck CheckCode(const std::string& code, int32_t day);

// The day's loadout, as the run must have flown it; empty when it did.
std::string LoadoutError(const RunRecord& run);

}  // namespace kickback::board
