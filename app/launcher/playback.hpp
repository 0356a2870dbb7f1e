// Plays a recorded run again in a host of its own, headless and undrawn, with a scratch data
// folder: the player's own files are never touched. It builds a whole game (InstallGame), so it
// stands above the game, beside the launcher: the call for a program or a test that checks what
// a recording does. (The launcher's own --replay plays in the game's window instead.) One game
// at a time in a process: the game's singletons belong to the process, so no other host may be
// alive while a playback runs.
#pragma once

#include <optional>

#include "game/replay/run_director.hpp"

namespace kickback {

struct PlayBackResult {
    // Set once the replayed run ended (a cut-short recording has none: it plays its frames).
    std::optional<ReplayOutcome> outcome;
    uint32_t framesRun = 0;
    // The gun's pose when the playback stopped (where a cut-short recording leaves it).
    RunPose lastPose;
};

// Runs the recording's frames (and a margin past them, for a replay that would run longer) at
// 1/60 s each, as every run is played.
PlayBackResult PlayBack(const RunRecord& run);

}  // namespace kickback
