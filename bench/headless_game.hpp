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

// With a renderer when asked for one (the headless game has one: its software surface).
inline void LoadHeadlessGame(kb::Host& host, bool renderer, const std::string& scene = "Game") {
    kb::SetPersistentDataPath("/tmp/kickback-bench");  // no save is made in these frames
    kickback::GameSetup setup;
    setup.headless = true;
    setup.draw = renderer;
    setup.audio = std::make_shared<kb::NullAudioBackend>();
    kickback::InstallGame(host, setup);
    host.LoadSceneNow(scene);
}

}  // namespace bench
