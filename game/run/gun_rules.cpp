/*
 * Turns the run's upgrades into a gun's pushes and spins. LoadFromRecord fills the rig while the
 * gun hangs still, and the first Recoil releases it into flight. From then on LimitSpin and
 * KeepSpinning hold its turning rate in range on each physics step. The last two functions repeat
 * those rules on plain values, so a change to one form must be made in the other.
 */
#include "game/run/gun_rules.hpp"

#include <algorithm>
#include <cmath>

#include "game/data/save_load.hpp"
#include "platform/maths/maths.hpp"
#include "platform/physics/rigidbody.hpp"

namespace kickback::gun {

namespace {
constexpr float kFlightGravityScale = 2.5f;
constexpr float kShotSpinFactor = -0.25f;
// Below this height and slower than this along x the gun is lying or sliding on low ground.
constexpr float kLowGroundY = 3.25f;
constexpr float kSlowX = 20.0f;
constexpr float kGroundSpin = 350.0f;
constexpr float kMinimumSpin = 20.0f;
}  // namespace

void LoadFromRecord(Rig& rig) {
    // Gravity goes off before the record check, so the gun hangs even when no record is loaded.
    if (rig.myBody) rig.myBody->SetGravityScale(0);
    if (!SaveLoad::instance) return;
    const SaveLoad& s = *SaveLoad::instance;
    rig.force = static_cast<float>(s.RunUpdate(UpgradeSlot::ShotPower));
    rig.firstForce = static_cast<float>(s.RunUpdate(UpgradeSlot::FirstShotPower));
    rig.totBullets = s.RunUpdate(UpgradeSlot::Bullets);
}

kb::Vec2 RecoilDirection(const kb::Node& gun) {
    kb::Vec2 d;
    kb::SinCos(gun.LocalRotation() * kb::kDegToRad, d.y, d.x);
    return d;
}

void SpawnShotDebris(const kb::Behaviour& gun, const Rig& rig) {
    const kb::Node& node = gun.GetNode();
    if (rig.pfFogonazo && rig.mira)
        gun.Spawn(rig.pfFogonazo, rig.mira->GetNode().Position(), node.Rotation());
    if (rig.pfCasquillo) gun.Spawn(rig.pfCasquillo, node.Position(), node.Rotation());
}

void Recoil(Rig& rig, kb::Vec2 d) {
    kb::Rigidbody* body = rig.myBody.Get();
    // The flag clears even without a body. PlayerScript::Shoot tests it to end the camera's intro,
    // so that test must come before this call.
    if (rig.primerTiro) {
        rig.primerTiro = false;
        if (body) {
            body->SetGravityScale(kFlightGravityScale);
            body->AddForce(d * rig.firstForce);
        }
        if (rig.trail) rig.trail->SetActive(true);
    } else if (body) {
        body->AddForce(d * rig.force);
    }
}

float ShotSpin(float fallback) {
    float power = SaveLoad::instance
                      ? static_cast<float>(SaveLoad::instance->RunUpdate(UpgradeSlot::ShotPower))
                      : fallback;
    // Degrees a second: a power of 800 gives -200, whatever the spin was before the shot.
    return power * kShotSpinFactor;
}

void LimitSpin(kb::Rigidbody& body, int32_t angularSpeedLimit) {
    const float limit = static_cast<float>(angularSpeedLimit);
    if (body.AngularVelocity() > limit) body.SetAngularVelocity(limit);
    if (body.AngularVelocity() < -limit) body.SetAngularVelocity(-limit);
}

void KeepSpinning(kb::Rigidbody& body, float localY) {
    kb::Vec2 v = body.Velocity();
    // Only the speed along x counts, so a gun dropping steeply near the ground is turned too. This
    // replaces even a fast clockwise spin with +350.
    if (localY < kLowGroundY && -kSlowX < v.x && v.x < kSlowX) body.SetAngularVelocity(kGroundSpin);

    float w = body.AngularVelocity();
    if (0 < w && w < kMinimumSpin) body.SetAngularVelocity(kMinimumSpin);
    // Read again because the line above may have changed it: 5 has become 20 and is left alone
    // here, while -5 becomes -20.
    w = body.AngularVelocity();
    if (-kMinimumSpin < w && w < 0) body.SetAngularVelocity(-kMinimumSpin);
}

void LimitSpin(float& w, int32_t angularSpeedLimit) {
    const float limit = static_cast<float>(angularSpeedLimit);
    // The limit must not be negative, since std::clamp needs its low bound no higher than its high
    // one.
    w = std::clamp(w, -limit, limit);
}

void KeepSpinning(kb::Vec2 v, float& w, float localY) {
    if (localY < kLowGroundY && -kSlowX < v.x && v.x < kSlowX) w = kGroundSpin;
    if (0 < w && w < kMinimumSpin) w = kMinimumSpin;
    if (-kMinimumSpin < w && w < 0) w = -kMinimumSpin;
}

}  // namespace kickback::gun
