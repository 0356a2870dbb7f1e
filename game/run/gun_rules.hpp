// What the run's gun and the menu's demo guns have in common: how a fired shot throws a gun and
// how its spin is kept in check while it flies. One copy, so the demo guns in the menu fly
// exactly like the gun the player is about to take into a run.
#pragma once

#include <cstdint>

#include "platform/host/host.hpp"

namespace kb {
class Rigidbody;
}

namespace kickback::gun {

// A gun's first frame: it hangs weightless, and its powers and bullets are read from the record
// (left as they are when no record is loaded).
void LoadFromRecord(kb::Rigidbody* body, float& force, float& firstForce, int32_t& totBullets);

// The gun's own +x axis from its local rotation: the recoil pushes along it.
kb::Vec2 RecoilDirection(const kb::Node& gun);

// Muzzle flash at the muzzle with the gun's rotation, and the casing (when the gun has one) at
// the gun's own position.
void SpawnShotDebris(const kb::Behaviour& gun, const kb::Template& flash, kb::GameObject* mira,
                     const kb::Template& casing);

// The push of a fired shot. The first one switches gravity on, uses the first-shot power and
// lights the trail; every later one uses the shot power.
void Recoil(kb::Rigidbody* body, kb::GameObject* trail, bool& primerTiro, kb::Vec2 direction,
            float firstForce, float force);

// The spin a fired shot leaves: a quarter of the shot power, clockwise, read afresh from the
// record (the value of a purchase made since the gun's first frame counts). `fallback` serves
// when no record is loaded.
float ShotSpin(float fallback);

// Keeps the spin within +-limit, in both directions.
void LimitSpin(kb::Rigidbody& body, int32_t limit);

// While bullets are left: a gun lying or sliding on low ground keeps turning, and a slow spin is
// raised to a small minimum (an exact 0 stays 0).
void KeepSpinning(kb::Rigidbody& body, float localY);

}  // namespace kickback::gun
