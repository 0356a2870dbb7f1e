// What the run's gun and the menu's demo guns have in common: how a fired shot throws a gun and
// how its spin is kept in check while it flies. One copy, so the demo guns in the menu fly
// exactly like the gun the player is about to take into a run.
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Rigidbody;
}

namespace kickback::gun {

// What a gun behaviour needs to fly: its parts and pieces, set once where its template is built,
// and its flight state. The run's gun (PlayerScript) and the demo guns (PlayerMenu) are each one.
struct Rig {
    // Set in the template.
    kb::Ref<kb::Rigidbody> myBody;
    kb::Ref<kb::GameObject> mira;   // the muzzle point
    kb::Ref<kb::GameObject> trail;  // lit by the first shot
    kb::Template pfFogonazo;        // muzzle flash
    kb::Template pfCasquillo;       // casing; empty for a gun that ejects none
    kb::Clip soundFire;

    bool primerTiro = true;  // no shot fired yet: the gun hangs weightless at its spawn point
    float force = 0;         // push of every shot after the first
    float firstForce = 0;    // push of the first shot
    int32_t angularSpeedLimit = 780;
    int32_t totBullets = 0;
};

// A gun's first frame: it hangs weightless, and its powers and bullets are read from the record
// (left as they are when no record is loaded).
void LoadFromRecord(Rig& rig);

// The gun's own +x axis from its local rotation: the recoil pushes along it.
kb::Vec2 RecoilDirection(const kb::Node& gun);

// Muzzle flash at the muzzle with the gun's rotation, and the casing (when the gun has one) at
// the gun's own position.
void SpawnShotDebris(const kb::Behaviour& gun, const Rig& rig);

// The push of a fired shot. The first one switches gravity on, uses the first-shot power and
// lights the trail; every later one uses the shot power.
void Recoil(Rig& rig, kb::Vec2 direction);

// The spin a fired shot leaves: a quarter of the shot power, clockwise, read afresh from the
// record (the value of a purchase made since the gun's first frame counts). `fallback` serves
// when no record is loaded.
float ShotSpin(float fallback);

// Keeps the spin within +-limit, in both directions.
void LimitSpin(kb::Rigidbody& body, int32_t limit);

// While bullets are left: a gun lying or sliding on low ground keeps turning, and a slow spin is
// raised to a small minimum (an exact 0 stays 0).
void KeepSpinning(kb::Rigidbody& body, float localY);

// The same two rules on a motion that is only looked ahead at, not flown (the throw preview's):
// spins in degrees a second.
void LimitSpin(float& angularVelocity, int32_t limit);
void KeepSpinning(kb::Vec2 velocity, float& angularVelocity, float localY);

}  // namespace kickback::gun
