#include "game/menus/escape_key.hpp"

namespace kickback {

void EscapeKey::FrameTick() {
    if (!GetHost().Input().backPressed) return;
    for (const Step& s : steps) {
        if (s.when && !s.when()) continue;
        if (s.act) s.act();
        return;
    }
}

}  // namespace kickback
