// The headless game as the benchmarks load it: the game's services in `host`, its saves in a
// scratch folder, and a first scene.
#pragma once

#include <memory>
#include <string>

#include "game/scenes/setup.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/files/files.hpp"
#include "platform/host/host.hpp"

namespace bench {

// The setup: headless, with a recording sound backend handed in (so every clip plays as a
// stand-in, as in the tests and a board's replays), and a renderer when asked for one (the
// headless game's is its software surface).
inline kickback::GameSetup HeadlessSetup(bool renderer) {
    kickback::GameSetup setup;
    setup.headless = true;
    setup.draw = renderer;
    setup.audio = std::make_shared<kb::NullAudioBackend>();
    return setup;
}

inline void LoadHeadlessGame(kb::Host& host, bool renderer, const std::string& scene = "Game") {
    kb::SetPersistentDataPath("/tmp/kickback-bench");  // no save is made in these frames
    kickback::InstallGame(host, HeadlessSetup(renderer));
    host.LoadSceneNow(scene);
}

}  // namespace bench
