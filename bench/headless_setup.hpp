// The game as the benchmarks install it: headless, with a recording sound backend handed in (so
// every clip plays as a stand-in, as in the tests and a board's replays), drawn into the software
// backend when `draw` (a caller may still switch the drawing off after installing).
#pragma once

#include <memory>

#include "game/scenes/setup.hpp"
#include "platform/audio/null_backend.hpp"

namespace kickback {

inline GameSetup HeadlessSetup(bool draw) {
    GameSetup setup;
    setup.headless = true;
    setup.draw = draw;
    setup.audio = std::make_shared<kb::NullAudioBackend>();
    return setup;
}

}  // namespace kickback
