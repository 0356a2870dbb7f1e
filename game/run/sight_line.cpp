#include "game/run/sight_line.hpp"

#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

bool SightLine::Shown() const {
    const PlayerScript* p = gun.Get();
    // A gun whose run has ended fires no more: its stop detection switched it off, or it fell
    // behind the view's left edge still holding bullets, and the results panel is on its way.
    const bool runOver = GameManager::instance && GameManager::instance->IsGameOver();
    return p && p->Enabled() && !runOver && !p->primerTiro && p->totBullets > 0;
}

void SightLine::Show() {
    if (line) line->visible = Shown();
}

}  // namespace kickback
