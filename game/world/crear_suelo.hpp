// The trigger of every terrain piece: it asks the world creator for the next piece when the
// camera's creation marker reaches it, and switches the piece off when the removal marker does.
#pragma once

#include <cstdint>

#include "platform/host/host.hpp"

namespace kickback {

class CrearSuelo : public kb::Behaviour {
public:
    bool lastFloor = false;           // newest of its layer and has not asked for a successor yet
    kb::Ref<kb::GameObject> Spawner;  // the right-hand joint, where the successor starts
    int32_t nSuelo = 1;               // 1 ground, 2 middle, 3 back

    void OnTriggerContact(kb::Collider& other) override;
};

}  // namespace kickback
