// The upgrade screen's watch-video offer: its layout and art. The scene builder calls this and
// hands the panel to the screen, which opens it from its coin button.
#pragma once

#include "game/scenes/ui_build.hpp"
#include "platform/host/host.hpp"

namespace kickback {

// The offer panel under `canvas`, with its WatchVideo wired to its two buttons. Built inactive.
kb::GameObject& BuildWatchVideoPanel(ui::Builder& b, kb::GameObject& canvas);

}  // namespace kickback
