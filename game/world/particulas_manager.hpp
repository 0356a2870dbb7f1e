// The single spawner of ground particles: a burst where a shot strikes the ground and dust where
// the gun touches it, both in the colour of the world that was hit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

class ParticulasManager : public kb::Behaviour {
public:
    static kb::Ref<ParticulasManager> instance;

    // Set in the scene.
    std::vector<kb::Color> coloresSueloExplosion;  // per world, index = world number - 1
    kb::Template pfParticulaSueloExplosion;
    kb::Template pfParticulaSuelo;

    void OnCreate() override;

    void CrearParticulasExplosion(kb::Vec3 pos, int32_t color);
    void CrearParticulasSuelo(kb::Vec3 pos, int32_t color);

private:
    void Tint(kb::GameObject& effect, int32_t color) const;
};

}  // namespace kickback
