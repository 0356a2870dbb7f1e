#include "game/ads/menu_links.hpp"

namespace kickback {

void MoveToScene(kb::Host& host, const std::string& scene) {
    host.LoadScene(scene);
}

void RefreshUpgradeScreen(kb::Host& host) {
    if (kb::GameObject* screen = host.Find("UIUpdate"))
        screen->SendOperation("CheckUpdatesAvailable");
}

}  // namespace kickback
