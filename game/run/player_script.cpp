#include "game/run/player_script.hpp"

#include <cmath>

#include "game/audio/sound_manager.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/gun_rules.hpp"
#include "game/world/particulas_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/press_dispatcher.hpp"

namespace kickback {

namespace {
constexpr int kShotVibrationMs = 40;
// Before the first shot the gun swings its aim between 20 and 60 degrees above the horizontal,
// 5 radians of the swing a second: the player times the launch.
constexpr float kAimCentre = 40.0f;
constexpr float kAimSwing = 20.0f;
constexpr float kAimSwingRate = 5.0f;
// With no bullets left, a gun slower than 5 units a second along both axes is coming to rest, and
// two seconds of such slow frames end the run.
constexpr float kRestSpeed = 5.0f;
constexpr float kRestSeconds = 2.0f;
// A shot's blast reaches the ground only from up to this height: above it no ray is cast and no
// ground explosion shows.
constexpr float kGroundBlastHeight = 25.0f;
}  // namespace

int GroundColourIndex(const std::string& tag) {
    if (tag.size() != 6 || tag.compare(0, 5, "suelo") != 0) return -1;
    char digit = tag[5];
    return digit >= '1' && digit <= '9' ? digit - '1' : -1;
}

void PlayerScript::OnFirstFrame() {
    gun::LoadFromRecord(*this);
    stepsToGameOver = 0;
    if (GameManager::instance) GameManager::instance->SetMetrosText(0);
    nextBox = dist;
}

void PlayerScript::FrameTick() {
    kb::Node& node = GetNode();
    float x = node.LocalPosition().x;

    if (x >= nextBox) {
        if (GameManager::instance) GameManager::instance->CrearBox();
        nextBox += dist;
    }

    float best = SaveLoad::instance ? SaveLoad::instance->gameData.Best() : 0.0f;
    if (!creatConfeti && best != 0 && x > best * kBestToWorld) {
        kb::Camera* cam = kb::Camera::Main(GetHost());
        if (confeti) Spawn(confeti, node.Position(), 0, cam ? &cam->GetNode() : nullptr);
        creatConfeti = true;
        if (SoundManager::instance) SoundManager::instance->Best();
    }

    if (totBullets > 0) {
        // Any press anywhere fires, on purpose: one thumb plays the game and timing is the whole
        // skill, so no part of the screen may be a dead zone. The dispatcher still withholds a
        // press that an overlay (a cover, the ad card) has taken.
        if (kb::PressDispatcher::Of(GetHost()).WorldPress()) Shoot(true);
        if (primerTiro) {
            float a = std::sin(static_cast<float>(Time()) * kAimSwingRate) * kAimSwing + kAimCentre;
            node.SetLocalRotation(a);
        }
    } else {
        kb::Vec2 v = myBody ? myBody->Velocity() : kb::Vec2{};
        if (-kRestSpeed < v.x && v.x < kRestSpeed && -kRestSpeed < v.y && v.y < kRestSpeed) {
            // Never reset within the run: slow frames add up even when faster ones come between.
            stepsToGameOver += DeltaTime();
            if (stepsToGameOver >= kRestSeconds) {
                if (GameManager::instance) GameManager::instance->GameOver();
                SetEnabled(false);
            }
        }
    }
}

void PlayerScript::PhysicsTick() {
    if (primerTiro || !myBody) return;
    if (GameManager::instance) GameManager::instance->SetMetrosText(GetNode().Position().x);

    gun::LimitSpin(*myBody, angularSpeedLimit);
    if (totBullets < 1) return;
    gun::KeepSpinning(*myBody, GetNode().LocalPosition().y);
}

void PlayerScript::Shoot(bool fire) {
    if (totBullets <= 0 && fire) return;
    if (GameManager::instance) StartRoutine(GameManager::instance->Shake(0.1f, 0.15f));

    if (!fire) {
        if (myBody) {
            myBody->AddForce(kb::Vec2{1, 0} * (force * 0.5f * BoxPowerFactor()));
            myBody->SetAngularVelocity(force / -5.0f);
        }
        return;
    }

    if (SoundManager::instance) SoundManager::instance->PlayFx(soundFire);
    if (SaveLoad::instance && SaveLoad::instance->gameData.Vibrate()) {
        if (auto* sys = GetHost().FindService<kb::SystemService>()) sys->Vibrate(kShotVibrationMs);
    }
    --totBullets;
    if (GameManager::instance) GameManager::instance->SetBulletText(totBullets);

    gun::SpawnShotDebris(*this, *this);
    CheckCollisionSuelo();

    kb::Vec2 d = gun::RecoilDirection(GetNode());
    if (primerTiro) {
        if (kb::GameObject* camObj = Find("Main Camera")) {
            if (auto* cam = camObj->Get<CameraScript>()) cam->EndIntro();
        }
    }
    gun::Recoil(*this, d);
    if (myBody) myBody->SetAngularVelocity(gun::ShotSpin(force));
}

void PlayerScript::OutOfScreen() {
    if (GameManager::instance) GameManager::instance->GameOver();
    Object().SetActive(false);
}

void PlayerScript::CheckCollisionSuelo() {
    if (GetNode().LocalPosition().y > kGroundBlastHeight) return;
    if (!mira) return;
    auto* world = GetHost().FindService<kb::PhysicsWorld>();
    if (!world) return;
    kb::Node& m = mira->GetNode();
    kb::Vec2 dir = m.TransformDirection({-1, 0});
    auto hit = world->Raycast(m.Position().xy(), dir, layerSuelo);
    if (!hit) return;
    kb::Vec3 p{hit->point.x, hit->point.y, 0};
    if (exploSuelo) Spawn(exploSuelo, p, 0);
    if (SoundManager::instance) SoundManager::instance->Explosion();
    int colour = GroundColourIndex(hit->collider->Object().Tag());
    if (colour >= 0 && ParticulasManager::instance)
        ParticulasManager::instance->CrearParticulasExplosion(p, colour);
}

void PlayerScript::OnCollisionContact(const kb::Collision& contact) {
    if (!contact.other) return;
    int colour = GroundColourIndex(contact.other->Tag());
    if (colour < 0) return;
    for (kb::Vec2 point : contact.points) {
        if (!ParticulasManager::instance) return;
        ParticulasManager::instance->CrearParticulasSuelo({point.x, point.y, 0}, colour);
    }
}

float PlayerScript::BoxPowerFactor() {
    // The ammunition-box power bought on the upgrade screen scales the push: the
    // starting value, 200, pushes with half the shot power, and every purchase pushes harder.
    if (!SaveLoad::instance) return 1.0f;
    return static_cast<float>(SaveLoad::instance->RunUpdate(UpgradeSlot::BoxPower)) / kBoxPowerBase;
}

void PlayerScript::OnTriggerContact(kb::Collider& other) {
    kb::GameObject& box = other.Object();
    if (box.Tag() != "box") return;
    if (auto* anim = box.Get<kb::Animator>()) anim->Play("BoxAmmoDestroy");
    if (SoundManager::instance) SoundManager::instance->Box();
    Shoot(false);
}

}  // namespace kickback
