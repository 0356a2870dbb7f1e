// The gun the player flies: taps become shots, recoil and spin; it reports its distance, asks for
// ammunition boxes, throws confetti past the best distance and ends the run when it comes to rest.
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Rigidbody;
}

namespace kickback {

class PlayerScript : public kb::Behaviour {
public:
    // Set in the template.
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

    void OnFirstFrame() override;
    void FrameTick() override;
    void PhysicsTick() override;
    void OnTriggerContact(kb::Collider& other) override;
    void OnCollisionContact(const kb::Collision& contact) override;

    void Shoot(bool fire);
    void OutOfScreen();
    void CheckCollisionSuelo();

    // The box power's starting value: at it, a box pushes with half the shot power.
    static constexpr float kBoxPowerBase = 200.0f;
    // Slot 3's value over its starting value: how much harder than half the shot power a box
    // pushes.
    static float BoxPowerFactor();
};

// Colour index of a ground tag "suelo1".."suelo9" (0..8), or -1 for any other tag.
int GroundColourIndex(const std::string& tag);

}  // namespace kickback
