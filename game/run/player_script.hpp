// The gun the player flies: taps become shots, recoil and spin; it reports its distance, asks for
// ammunition boxes, throws confetti past the best distance and ends the run when it comes to rest.
#pragma once

#include <cstdint>

#include "game/run/gun_rules.hpp"
#include "platform/host/host.hpp"

namespace kickback {

class PlayerScript : public kb::Behaviour, public gun::Rig {
public:
    // Set in the template, besides the rig.
    kb::Template confeti;
    uint32_t layerSuelo = 0;
    kb::Template exploSuelo;

    // Seconds, not steps: the time spent nearly at rest since the last bullet was fired. Set to 0
    // on the first frame and never reset after, so separate slow stretches add up.
    float stepsToGameOver = 0;
    bool creatConfeti = false;  // the confetti past the best distance has been thrown
    float dist = 60;            // the distance between two ammunition boxes
    float nextBox = 0;          // the x at which the next box is asked for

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
    // The box-power upgrade's value over its starting value: how much harder than half the shot
    // power a box pushes.
    static float BoxPowerFactor();
};

// Colour index of a ground tag "suelo1".."suelo9" (0..8), or -1 for any other tag.
int GroundColourIndex(const std::string& tag);

}  // namespace kickback
