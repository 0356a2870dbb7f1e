#include "app/launcher/autoplay.hpp"

#include <cmath>

#include "game/menus/transition.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/setup.hpp"
#include "platform/ui/canvas.hpp"

namespace kickback {

void Autoplay::BeforeFrame(kb::Host& host) {
    if (Finished()) return;
    double now = host.Time();
    // On the main menu: press PLAY where it is drawn, once the menu has opened.
    if (host.SceneName() == "Update") {
        kb::GameObject* play = host.Find("BtnPlay");
        bool open = Transition::instance && !Transition::instance->InTransition();
        if (play && open && now - lastTap_ > 0.5) {
            if (auto at = kb::Canvas::ScreenCentreOf(*play)) {
                host.Input().pointerPixels = *at;
                host.Input().pointerDown = true;
                lastTap_ = now;
            }
        }
        return;
    }
    GameManager* gm = GameManager::instance.Get();
    if (gm && gm->IsGameOver()) {
        if (endedAt_ < 0) {
            endedAt_ = now;
            ++runsPlayed_;
            --runsLeft_;
        } else if (!Finished() && now - endedAt_ > 2.0) {
            endedAt_ = -1;
            host.LoadScene("Game");
        }
        return;
    }
    kb::GameObject* gun = host.FindWithTag("Player");
    if (!gun) return;
    auto* player = gun->Get<PlayerScript>();
    if (!player || player->totBullets <= 0) return;
    if (now - lastTap_ < 0.35) return;
    // The recoil pushes along the gun's own +x: fire when that points forwards and up.
    float a = gun->GetNode().Rotation() * kb::kDegToRad;
    float cx = std::cos(a), sy = std::sin(a);
    bool aimed = player->primerTiro ? (now > 1.0 && sy > 0.72f) : (cx > 0.45f && sy > 0.25f);
    if (aimed) {
        host.Input().pointerDown = true;
        lastTap_ = now;
    }
}

}  // namespace kickback
