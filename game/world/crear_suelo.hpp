// The trigger of every terrain piece: it asks the world creator for the next piece when the
// camera's creation marker reaches its strip, and switches the piece off when the removal marker
// does. The strip is no shape of the physics world: its layer compares it with the markers by
// position (LayerChain), so that nothing is moved in the physics world on every step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/host.hpp"

namespace kickback {

class CrearSuelo : public kb::Behaviour {
public:
    bool lastFloor = false;           // newest of its layer and has not asked for a successor yet
    kb::Ref<kb::GameObject> Spawner;  // the right-hand joint, where the successor starts
    int32_t nSuelo = 1;               // 1 ground, 2 middle, 3 back
    kb::Vec2 stripCenter, stripSize;  // the trigger strip, in the piece's own frame

    // A marker with this tag reached the strip.
    void Reached(const std::string& markerTag);
};

}  // namespace kickback
