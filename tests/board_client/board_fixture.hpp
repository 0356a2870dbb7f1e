// What the board's tests share: the address of a board the test answers by hand, and a daily
// run of this build as the game would send one.
#pragma once

#include <cstdint>

#include "game/data/calendar.hpp"
#include "game/replay/run_file.hpp"
#include "tests/board_client/fake_http.hpp"

namespace kickback {

inline constexpr const char* kBoardUrl = "http://127.0.0.1:8600";

// An ended daily run of `day`, flown on this platform and version: ten seconds, three presses.
inline RunRecord DailyRun(uint64_t seed, int32_t day = UtcToday()) {
    RunRecord r;
    r.platform = ThisPlatform();
    r.version = ThisVersion();
    r.seed = seed;
    r.daily = true;
    r.day = day;
    r.ended = true;
    r.frames = 600;
    r.score = 123.4f;
    r.presses = {0, 90, 200};
    return r;
}

}  // namespace kickback
