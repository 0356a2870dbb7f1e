// Gives the upgrade screen its ad behaviour: the watch-video offer pays through the ad service,
// and the coin button that opens it is a video button, shown only while a video is ready.
#pragma once

#include "platform/host/host.hpp"

namespace kb {
class Text;
}

namespace kickback {

// `panel` holds the offer's "BtnWatch" and "BtnClose" buttons; `coinButton` opens the panel;
// `coinLabel` shows the balance and is refreshed after a reward.
void WireUpgradeScreenAds(kb::Host& host, kb::GameObject& panel, kb::GameObject& coinButton,
                          kb::Text& coinLabel);

}  // namespace kickback
