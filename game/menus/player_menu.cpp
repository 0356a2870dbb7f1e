#include "game/menus/player_menu.hpp"

#include <cstdint>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/run/gun_rules.hpp"
#include "platform/host/random.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"

namespace kickback {

namespace {
// A demo gun is aimed 20 to 59 whole degrees up (the run gun's aim swings over the same range) and
// fires its second shot 0.75 to 2 s after its first.
constexpr int kAimLow = 20;
constexpr int kAimHigh = 60;  // excluded
constexpr float kSecondShotEarliest = 0.75f;
constexpr float kSecondShotLatest = 2.0f;
// The spawner's first gun comes half a second after the menu opens, from 2 units left of the view.
constexpr double kFirstGunDelay = 0.5;
constexpr float kSpawnBeyondView = 2.0f;
}  // namespace

// ---- demo gun --------------------------------------------------------------------------------

void PlayerMenu::OnCreate() {
    Operation("Shoot", [this] { Shoot(); });
    Operation("Destruir", [this] { Destruir(); });
}

void PlayerMenu::OnFirstFrame() {
    gun::LoadFromRecord(*this);
    // Aimed up and to the right, so that the first shot throws it into the view.
    GetNode().SetRotation(static_cast<float>(Rand().Range(kAimLow, kAimHigh)));
    Shoot();
    CallLater("Shoot", Rand().Range(kSecondShotEarliest, kSecondShotLatest));
    CallLater("Destruir", kLifetime);
}

void PlayerMenu::Shoot() {
    // A demo gun never runs dry: it fires whatever the bullet count says.
    if (SoundManager::instance) SoundManager::instance->PlayFx(soundFire);
    if (totBullets > INT32_MIN) --totBullets;
    gun::SpawnShotDebris(*this, *this);
    gun::Recoil(*this, gun::RecoilDirection(GetNode()));
    if (myBody) myBody->SetAngularVelocity(gun::ShotSpin(force));
}

void PlayerMenu::Destruir() {
    Destroy(Object());
}

void PlayerMenu::PhysicsTick() {
    if (primerTiro || !myBody) return;
    gun::LimitSpin(*myBody, angularSpeedLimit);
    gun::KeepSpinning(*myBody, GetNode().LocalPosition().y);
}

// ---- spawner ---------------------------------------------------------------------------------

void GunSpawner::OnFirstFrame() {
    nextGunTime = Time() + kFirstGunDelay;
}

void GunSpawner::FrameTick() {
    kb::Node& node = GetNode();
    if (cam) {
        kb::Vec3 p = node.Position();
        float halfWidth = cam->orthographicSize * cam->Aspect();
        node.SetPosition({-kSpawnBeyondView - halfWidth, p.y, p.z});
    }
    if (Time() < nextGunTime) return;
    nextGunTime = Time() + fireRate;
    if (Guns.empty()) return;
    int i = Rand().Range(0, static_cast<int>(Guns.size()));
    Spawn(Guns[static_cast<size_t>(i)], node.Position(), 0);
}

}  // namespace kickback
