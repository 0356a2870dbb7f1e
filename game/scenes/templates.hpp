// The templates of a run: the nine guns, the ammunition box and the short-lived effects.
#pragma once

#include <vector>

#include "game/run/gun_rules.hpp"
#include "platform/host/host.hpp"
#include "platform/physics/rigidbody.hpp"

namespace kickback {

// How a gun flies: chosen per gun so that each has its own feel.
struct GunTuning {
    float mass;
    float linearDamping;
    float angularDamping;
    float bounciness;
    float friction;
};

const GunTuning& GunTuningFor(int number);

// Gun number n (from 1) at entry n - 1, in gun-number order.
std::vector<kb::Template> GunTemplates();
kb::Template GunTemplate(int number);

// What the run's gun and the menu's demo guns share: the gun's picture, body, collider, muzzle
// point ("Mira") and trail, built under `root` from the gun's art and tuning, and the rig wired
// to them with the gun's flash, casing and shot sound. The body hangs weightless until the first
// shot.
void BuildGun(kb::GameObject& root, int number, gun::Rig& rig);

kb::Template AmmoBoxTemplate();
kb::Template MuzzleFlashTemplate(int gunNumber);
kb::Template CasingTemplate(int gunNumber);  // empty for a gun that ejects no casing
kb::Template GroundExplosionTemplate();
kb::Template ConfettiTemplate();

}  // namespace kickback
