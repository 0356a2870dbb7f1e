#include "game/menus/escape_key.hpp"

#include "platform/ui/press_dispatcher.hpp"

namespace kickback {

void EscapeKey::FrameTick() {
    // Not while an overlay is up (the transition cover, an ad): the key is the overlay's.
    if (!kb::PressDispatcher::Of(GetHost()).BackPressed()) return;
    for (const Step& s : steps) {
        if (s.when && !s.when()) continue;
        if (s.act) s.act();
        return;
    }
}

}  // namespace kickback
