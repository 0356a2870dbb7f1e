/*
 * Passes requests on to the live menu objects and quietly drops them when there is no transition,
 * no "UIUpdate" object or no script on it.
 */
#include "game/ads/menu_links.hpp"

#include "game/menus/transition.hpp"
#include "game/menus/ui_update_script.hpp"

namespace kickback {

void MoveToScene(kb::Host&, const std::string& scene) {
    if (Transition::instance) Transition::instance->MoveToScene(scene);
}

void RefreshUpgradeScreen(kb::Host& host) {
    if (kb::GameObject* screen = host.Find("UIUpdate"))
        if (auto* script = screen->Get<UiUpdateScript>()) script->CheckUpdatesAvailable();
}

}  // namespace kickback
