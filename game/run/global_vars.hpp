// A tiny scene-surviving singleton.
#pragma once

#include "game/data/gun_count.hpp"
#include "platform/host/host.hpp"

namespace kickback {

class GlobalVars : public kb::Behaviour {
public:
    static kb::Ref<GlobalVars> instance;
    // Starts equal to kGunCount, but it is a plain member, so a later write changes only this
    // copy.
    int totGuns = kGunCount;
    bool newGun = false;

    void OnCreate() override;
};

}  // namespace kickback
