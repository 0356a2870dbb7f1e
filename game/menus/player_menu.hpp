// The menus' demo guns: each fires itself twice with the player's own upgrades and is gone three
// seconds after it appeared. A spawner just left of the view sends one every few seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Camera;
class Rigidbody;
}  // namespace kb

namespace kickback {

// The run's gun without a player: no input, score, ground check or contacts. Its fields are the
// run gun's, so one template set-up serves both; only those the demo needs are read.
class PlayerMenu : public kb::Behaviour {
public:
    kb::Ref<kb::Rigidbody> myBody;
    kb::Ref<kb::GameObject> mira;
    kb::Ref<kb::GameObject> trail;
    kb::Template confeti;
    kb::Template pfFogonazo;
    uint32_t layerSuelo = 0;
    kb::Template exploSuelo;
    kb::Template pfCasquillo;
    kb::Clip soundFire;

    bool primerTiro = true;
    float force = 0;
    float firstForce = 0;
    int32_t angularSpeedLimit = 780;
    int32_t totBullets = 0;
    float stepsToGameOver = 0;
    bool creatConfeti = false;
    float dist = 60;
    float nextBox = 0;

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
