// The menus' demo guns: each fires itself twice with the player's own upgrades and is gone three
// seconds after it appeared. A spawner just left of the view sends one every few seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "game/run/gun_rules.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Camera;
}  // namespace kb

namespace kickback {

// The run's gun without a player: no input, score, ground check or contacts. Its rig is the run
// gun's, wired by the same template code, so the two fly alike.
class PlayerMenu : public kb::Behaviour, public gun::Rig {
public:
    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameTick() override {}
    void PhysicsTick() override;

    void Shoot();
    void Destruir();

    static constexpr float kLifetime = 3.0f;
};

class GunSpawner : public kb::Behaviour {
public:
    // Set in the scene.
    kb::Ref<kb::Camera> cam;
    std::vector<kb::Template> Guns;

    double nextGunTime = 0;
    float fireRate = 3;

    void OnFirstFrame() override;
    void FrameTick() override;
};

}  // namespace kickback
