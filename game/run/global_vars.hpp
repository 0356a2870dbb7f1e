// A tiny scene-surviving singleton.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class GlobalVars : public kb::Behaviour {
public:
    static kb::Ref<GlobalVars> instance;
    int totGuns = 9;
    bool newGun = false;

    void OnCreate() override;
};

}  // namespace kickback
