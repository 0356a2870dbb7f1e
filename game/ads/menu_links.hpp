// The calls that the ad service and the results panel make into the menus, in one place.
#pragma once

#include <string>

#include "platform/host/host.hpp"

namespace kickback {

// Changes scene through the current scene's transition (Transition.instance.MoveToScene).
void MoveToScene(kb::Host& host, const std::string& scene);
// Refreshes the upgrade screen's prices and buy buttons (UiUpdateScript.CheckUpdatesAvailable
// of the "UIUpdate" object) when that screen is open.
void RefreshUpgradeScreen(kb::Host& host);

}  // namespace kickback
