#include "game/run/sight_line.hpp"

#include "game/run/player_script.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

bool SightLine::Shown() const {
    const PlayerScript* p = gun.Get();
    // A gun whose run has ended (its stop detection switched it off) fires no more.
    return p && p->Enabled() && !p->primerTiro && p->totBullets > 0;
}

void SightLine::Show() {
    if (line) line->visible = Shown();
}

}  // namespace kickback
