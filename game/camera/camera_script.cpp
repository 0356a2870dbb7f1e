#include "game/camera/camera_script.hpp"

#include <algorithm>

#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {
// The view's size once the intro is over; the bottom of the view then stays at y = -7.37, just
// under the ground, whatever the zoom.
constexpr float kFollowSize = 7.37f;
// The widest the follow zooms out, however high the gun flies.
constexpr float kMaxSize = 35.0f;

// The scene opens on a close-up of the gun: size 1.5, centred on the spawn point's x.
constexpr float kIntroSize = 1.5f;
constexpr float kIntroX = -3.47f;
// The intro starts a moment after the scene opens, once the gun hangs at its spawn point.
constexpr float kIntroDelay = 0.25f;
// It zooms out by the whole span from the close-up to the follow size (5.87 units) in 30 / 8 =
// 3.75 s: about 1.565 units a second. Kept as three factors so that every step adds exactly what
// it always has.
constexpr float kIntroZoomSpan = 5.87f;
constexpr float kIntroSteps = 30.0f;
constexpr float kIntroPace = 8.0f;
static_assert(kIntroZoomSpan - (kFollowSize - kIntroSize) < 1e-5f &&
              kIntroZoomSpan - (kFollowSize - kIntroSize) > -1e-5f);
// Meanwhile it pans right, at 0.9 units a second, while the gun is ahead of it.
constexpr float kIntroPanSpeed = 0.9f;

// The follow's size is one eighth of the follow size per unit of height: the view starts to grow
// once the gun is 8 units up and grows with it, so a climbing gun stays in view.
constexpr float kSizePerHeight = 0.125f;
// How fast the size eases towards its target: 15 times the gap a second, quick enough to keep up
// with a launch and smooth enough to hide single physics steps.
constexpr float kZoomEase = 15.0f;

// The general backdrop is 31.91 x 15.75 at the follow size and grows with the zoom by 31.9 and
// 15.75 per follow size added (the two x values are the design's, a hundredth apart).
constexpr float kBackdropWidth = 31.91f;
constexpr float kBackdropWidthGrowth = 31.9f;
constexpr float kBackdropHeight = 15.75f;

// The off-screen marker shows once the gun is higher than twice the view's size, well above the
// top of the view.
constexpr float kMarkerHeightInSizes = 2.0f;
// It keeps this far (canvas units) from the view's edges and from the HUD elements it passes
// under, and eases to a new height at this rate (a share of the gap per second).
constexpr float kMarkerMargin = 14.0f;
constexpr float kMarkerEase = 12.0f;
// The blue sky shows above this height.
constexpr float kBlueSkyHeight = 8.0f;
}  // namespace

void UiOutScreen::SetUp(const kb::Sprite& spr) {
    if (mySpr) mySpr->overrideSprite = spr;
}

namespace {

bool Overlap(const kb::UiBox& a, const kb::UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Where an element is drawn on its canvas: a text's glyphs, anything else its box.
kb::UiBox DrawnBox(const kb::GameObject& o, float canvasScale) {
    kb::UiBox box = kb::CanvasBoxOf(o.GetNode());
    const auto* t = o.Get<kb::Text>();
    if (!t || t->GetText().empty()) return box;
    kb::Vec2 size = t->MeasuredSizeIn(box, canvasScale);
    float cy = (box.min.y + box.max.y) * 0.5f;
    float x0 = t->alignment == kb::TextAlign::Left    ? box.min.x
               : t->alignment == kb::TextAlign::Right ? box.max.x - size.x
                                                      : (box.min.x + box.max.x - size.x) * 0.5f;
    return {{x0, cy - size.y * 0.5f}, {x0 + size.x, cy + size.y * 0.5f}};
}

}  // namespace

void UiOutScreen::Place(float viewportX, bool snap) {
    auto* rect = Object().Get<kb::UiRect>();
    kb::Node* parent = GetNode().Parent();
    if (!rect || !parent) return;
    const kb::UiBox area = kb::CanvasBoxOf(*parent);
    const kb::Vec2 half = rect->sizeDelta * 0.5f;
    const kb::Vec2 span = area.Size();
    const kb::Canvas* canvas = nullptr;
    for (kb::Node* n = parent; n && !canvas; n = n->Parent())
        canvas = n->Object().Get<kb::Canvas>();
    const float scale = canvas ? canvas->Scale() : 1.0f;

    // Over the gun (the view spans the whole window), but never cut by the sides of the safe
    // area it is laid out in.
    const float across = canvas ? canvas->ScreenRect().Size().x : span.x;
    const float lo = area.min.x + half.x + kMarkerMargin, hi = area.max.x - half.x - kMarkerMargin;
    const float x = lo < hi ? std::clamp(viewportX * across, lo, hi) : area.min.x + span.x * 0.5f;
    // Just under the top edge, then below each HUD element the marker would cover there.
    float y = area.max.y - kMarkerMargin - half.y;
    for (size_t pass = 0; pass <= keepClearOf.size(); ++pass) {
        bool moved = false;
        const kb::UiBox me{{x - half.x, y - half.y}, {x + half.x, y + half.y}};
        for (const auto& o : keepClearOf) {
            if (!o || !o->ActiveInHierarchy()) continue;
            const kb::UiBox b = DrawnBox(*o, scale);
            if (!Overlap(me, b)) continue;
            y = b.min.y - kMarkerMargin - half.y;
            moved = true;
            break;
        }
        if (!moved) break;
    }
    const float t = std::min(1.0f, kMarkerEase * FixedDeltaTime());
    placedY_ = snap ? y : placedY_ + (y - placedY_) * t;
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0.5f, 0.5f};
    const kb::Vec2 at{x - area.min.x, placedY_ - area.min.y};
    // Appearing, it stands where it is put; following the gun, it moves as the gun is drawn.
    if (snap)
        rect->anchoredPosition = at;
    else
        rect->GlideTo(at);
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
    SetSize(kIntroSize);
    // The camera's own place is its local position: its parent is the shake holder, which rests
    // at the world origin, so a shake adds its whole offset to the view on top of the follow.
    kb::Vec3 p = GetNode().LocalPosition();
    GetNode().SetLocalPosition({kIntroX, p.y, p.z});
    Operation("StartIntro", [this] { StartIntro(); });
    CallLater("StartIntro", kIntroDelay);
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
    float steps = kIntroSteps;
    float currentScale = kIntroSize;
    for (bool first = true;; first = false) {
        if (!first && currentScale >= kFollowSize) {
            intro = false;
            co_return;
        }
        currentScale += (kIntroZoomSpan / steps) * DeltaTime() * kIntroPace;
        SetSize(currentScale);
        if (player) {
            kb::Vec3 p = GetNode().LocalPosition();
            if (player->GetNode().Position().x - offset > p.x)
                GetNode().SetLocalPosition({p.x + DeltaTime() * kIntroPanSpeed, p.y, p.z});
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
    float target =
        std::clamp(gun.LocalPosition().y * kFollowSize * kSizePerHeight, kFollowSize, kMaxSize);
    float t = std::min(kZoomEase * FixedDeltaTime(), 1.0f);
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
    const kb::Vec3 scale{kBackdropWidthGrowth * k + kBackdropWidth,
                         kBackdropHeight * k + kBackdropHeight, n.LocalScale().z};
    // Unzoomed, the backdrop stays as it is: nothing under it is moved again.
    if (!(scale == n.LocalScale())) n.SetLocalScale(scale);
}

void CameraScript::ShowMarker(bool shown) {
    if (uiGunMarca && uiGunMarca->ActiveSelf() != shown) uiGunMarca->SetActive(shown);
}

void CameraScript::EndRun() {
    runOver_ = true;
    ShowMarker(false);
}

void CameraScript::CheckUIMarca() {
    if (!player) return;
    float h = player->GetNode().LocalPosition().y;
    if (uiGunMarca) {
        if (!runOver_ && h > kMarkerHeightInSizes * Size()) {
            const bool appearing = !uiGunMarca->ActiveSelf();
            ShowMarker(true);
            auto* out = uiGunMarca->Get<UiOutScreen>();
            if (cam && out)
                out->Place(cam->WorldToViewportPoint(player->GetNode().Position()).x, appearing);
        } else {
            ShowMarker(false);
        }
    }
    if (bgCieloAzul) {
        bool high = h > kBlueSkyHeight;
        if (bgCieloAzul->ActiveSelf() != high) bgCieloAzul->SetActive(high);
    }
}

void CameraScript::FrameTick() {
    if (!player) return;
    kb::Vec3 c = GetNode().LocalPosition();  // unshaken: the markers and lines keep still
    float size = Size();
    float aspect = cam ? cam->Aspect() : 16.0f / 9.0f;
    // (A still camera leaves them where they are.)
    auto placeX = [](kb::GameObject* o, float x) {
        if (!o) return;
        kb::Vec3 p = o->GetNode().Position();
        if (p.x != x) o->GetNode().SetPosition({x, p.y, p.z});
    };
    placeX(Remover.Get(), c.x + offsetRemover);
    placeX(Creator.Get(), c.x + offsetCreator);
    placeX(gameOver.Get(), c.x - size * aspect - 1);
    if (wind) {
        const kb::Vec3 at{c.x + size * aspect, c.y, 0};
        if (!(wind->GetNode().Position() == at)) wind->GetNode().SetPosition(at);
    }
    if (gameOver && player->GetNode().Position().x < gameOver->GetNode().Position().x) {
        EndRun();
        if (onGunLost) onGunLost();
        player->SetActive(false);
        player.Reset();
    }
}

}  // namespace kickback
