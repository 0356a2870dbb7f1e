// The small panel of the upgrade screen that offers 500 coins for watching a video.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class WatchVideo : public kb::Behaviour {
public:
    void OnCreate() override;

    // Both bound to the panel's buttons.
    void Close();
    void WathcVideo();

    static constexpr int kCoins = 500;
};

}  // namespace kickback
