#include "game/camera/camera_script.hpp"

#include <algorithm>

#include "game/run/game_manager.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {
constexpr float kFollowSize = 7.37f;  // the view's size once the intro is over
constexpr float kMaxSize = 35.0f;
}  // namespace

void UiOutScreen::SetUp(const kb::Sprite& spr) {
    if (mySpr) mySpr->overrideSprite = spr;
}

float CameraScript::Size() const {
    return cam ? cam->orthographicSize : kFollowSize;
}
void CameraScript::SetSize(float s) {
    if (cam) cam->orthographicSize = s;
}

void CameraScript::OnCreate() {
    cam = kb::Camera::Main(GetHost());
    if (uiGunMarca) uiGunMarca->SetActive(false);
    if (bgCieloAzul) bgCieloAzul->SetActive(false);
    SetSize(1.5f);
    // The camera's own place is its local position: its parent is the shake holder, which rests
    // at the world origin, so a shake adds its whole offset to the view on top of the follow.
    kb::Vec3 p = GetNode().LocalPosition();
    GetNode().SetLocalPosition({-3.47f, p.y, p.z});
    Operation("StartIntro", [this] { StartIntro(); });
    CallLater("StartIntro", 0.25f);
}

void CameraScript::SetupCamera(kb::GameObject& _player) {
    player = &_player;
    float x = _player.GetNode().Position().x;
    previewPlayerX = x;
    offset = x;
    if (uiGunMarca) {
        if (auto* out = uiGunMarca->Get<UiOutScreen>()) {
            auto* sr = _player.Get<kb::SpriteRenderer>();
            out->SetUp(sr ? sr->sprite : nullptr);
        }
    }
}

void CameraScript::EndIntro() {
    intro = false;
    StopRoutine("MakeIntro");
    // A first shot inside the quarter second before the intro begins must also call off its
    // start: an intro begun after the follow has taken over would hold the close-up every frame.
    CancelCallLater("StartIntro");
}

void CameraScript::StartIntro() {
    if (!intro) return;
    StartRoutine("MakeIntro", MakeIntro());
}

kb::Routine CameraScript::MakeIntro() {
    float steps = 30;
    float currentScale = 1.5f;
    for (bool first = true;; first = false) {
        if (!first && currentScale >= kFollowSize) {
            intro = false;
            co_return;
        }
        currentScale += (5.87f / steps) * DeltaTime() * 8;
        SetSize(currentScale);
        if (player) {
            kb::Vec3 p = GetNode().LocalPosition();
            if (player->GetNode().Position().x - offset > p.x)
                GetNode().SetLocalPosition({p.x + DeltaTime() * 0.9f, p.y, p.z});
        }
        co_await kb::NextFrame{};
    }
}

void CameraScript::PhysicsTick() {
    if (intro || !player) return;
    kb::Node& gun = player->GetNode();
    kb::Vec3 p = GetNode().LocalPosition();
    float x = p.x;
    float gunX = gun.Position().x;
    if (gunX > previewPlayerX) {
        x = gunX - offset;
        previewPlayerX = gunX;
    }
    float target = std::clamp(gun.LocalPosition().y * kFollowSize * 0.125f, kFollowSize, kMaxSize);
    float t = std::min(15.0f * FixedDeltaTime(), 1.0f);
    float size = Size() + (target - Size()) * t;
    SetSize(size);
    ScaleBg();
    GetNode().SetLocalPosition({x, size - kFollowSize, p.z});
    CheckUIMarca();
}

void CameraScript::ScaleBg() {
    if (!FondoGeneral) return;
    float k = Size() / kFollowSize - 1;
    kb::Node& n = FondoGeneral->GetNode();
    n.SetLocalScale({31.9f * k + 31.91f, 15.75f * k + 15.75f, n.LocalScale().z});
}

void CameraScript::CheckUIMarca() {
    if (!player) return;
    float h = player->GetNode().LocalPosition().y;
    if (uiGunMarca) {
        if (h > 2 * Size()) {
            if (!uiGunMarca->ActiveSelf()) uiGunMarca->SetActive(true);
            if (cam) {
                kb::Vec3 vp = cam->WorldToViewportPoint(player->GetNode().LocalPosition());
                if (auto* rect = uiGunMarca->Get<kb::UiRect>())
                    rect->anchoredPosition = {vp.x - 40, 0};
            }
        } else if (uiGunMarca->ActiveSelf()) {
            uiGunMarca->SetActive(false);
        }
    }
    if (bgCieloAzul) {
        bool high = h > 8;
        if (bgCieloAzul->ActiveSelf() != high) bgCieloAzul->SetActive(high);
    }
}

void CameraScript::FrameTick() {
    if (!player) return;
    kb::Vec3 c = GetNode().LocalPosition();  // unshaken: the markers and lines keep still
    float size = Size();
    float aspect = cam ? cam->Aspect() : 16.0f / 9.0f;
    auto placeX = [](kb::GameObject* o, float x) {
        if (!o) return;
        kb::Vec3 p = o->GetNode().Position();
        o->GetNode().SetPosition({x, p.y, p.z});
    };
    placeX(Remover.Get(), c.x + offsetRemover);
    placeX(Creator.Get(), c.x + offsetCreator);
    placeX(gameOver.Get(), c.x - size * aspect - 1);
    if (wind) wind->GetNode().SetPosition({c.x + size * aspect, c.y, 0});
    if (gameOver && player->GetNode().Position().x < gameOver->GetNode().Position().x) {
        if (GameManager::instance) GameManager::instance->GameOver();
        player->SetActive(false);
        player.Reset();
    }
}

}  // namespace kickback
