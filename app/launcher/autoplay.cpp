#include "app/launcher/autoplay.hpp"

#include <cmath>

#include "game/menus/transition.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/setup.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/ui/canvas.hpp"

namespace kickback {

void Autoplay::BeforeFrame(kb::Host& host) {
    if (Finished()) return;
    double now = host.Time();
    // An ad on screen takes every tap: watch it to its end, then close it, as a patient player.
    if (auto* ads = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(host)); ads && ads->CardShowing()) {
        if (ads->CardSecondsLeft() <= 0) {
            host.Input().pointerPixels = ads->CloseButtonPixels();
            host.Input().pointerDown = true;
        }
        return;
    }
    // On the main menu: press PLAY where it is drawn, once the menu has opened.
    if (host.SceneName() == "Update") {
        endedAt_ = -1;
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
        } else if (!Finished() && now - endedAt_ > 2.5 && now - lastTap_ > 0.5) {
            // The count is over: collect the coins where the button is drawn, and the loop
            // goes on through the menu.
            if (kb::GameObject* collect = host.Find("BtnCollect")) {
                if (auto at = kb::Canvas::ScreenCentreOf(*collect)) {
                    host.Input().pointerPixels = *at;
                    host.Input().pointerDown = true;
                    lastTap_ = now;
                }
            }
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
