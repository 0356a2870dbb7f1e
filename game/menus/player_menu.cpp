#include "game/menus/player_menu.hpp"

#include <cstdint>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/run/gun_rules.hpp"
#include "platform/host/random.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"

namespace kickback {

// ---- demo gun --------------------------------------------------------------------------------

void PlayerMenu::OnCreate() {
    Operation("Shoot", [this] { Shoot(); });
    Operation("Destruir", [this] { Destruir(); });
}

void PlayerMenu::OnFirstFrame() {
    gun::LoadFromRecord(myBody.Get(), force, firstForce, totBullets);
    stepsToGameOver = 0;
    // Aimed up and to the right, so that the first shot throws it into the view.
    GetNode().SetRotation(static_cast<float>(Rand().Range(20, 60)));
    Shoot();
    CallLater("Shoot", Rand().Range(0.75f, 2.0f));
    CallLater("Destruir", kLifetime);
}

void PlayerMenu::Shoot() {
    // A demo gun never runs dry: it fires whatever the bullet count says.
    if (SoundManager::instance) SoundManager::instance->PlayFx(soundFire);
    if (totBullets > INT32_MIN) --totBullets;
    gun::SpawnShotDebris(*this, pfFogonazo, mira.Get(), pfCasquillo);
    gun::Recoil(myBody.Get(), trail.Get(), primerTiro, gun::RecoilDirection(GetNode()), firstForce,
                force);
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
    nextGunTime = Time() + 0.5;
}

void GunSpawner::FrameTick() {
    kb::Node& node = GetNode();
    if (cam) {
        kb::Vec3 p = node.Position();
        float halfWidth = cam->orthographicSize * cam->Aspect();
        node.SetPosition({-2 - halfWidth, p.y, p.z});
    }
    if (Time() < nextGunTime) return;
    nextGunTime = Time() + fireRate;
    if (Guns.empty()) return;
    int i = Rand().Range(0, static_cast<int>(Guns.size()));
    Spawn(Guns[static_cast<size_t>(i)], node.Position(), 0);
}

}  // namespace kickback
