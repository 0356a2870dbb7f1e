#include "game/run/throw_preview.hpp"

#include <cmath>

#include "game/art/art.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/gun_rules.hpp"
#include "game/run/player_script.hpp"
#include "platform/maths/maths.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

std::vector<kb::Vec2> PredictThrow(const ThrowStart& s, int steps) {
    std::vector<kb::Vec2> out;
    if (steps <= 0 || !(s.mass > 0) || !(s.step > 0)) return out;
    out.reserve(static_cast<size_t>(steps));
    // The order of the physics world's own integrator: velocity, then damping, then position.
    const float keep = 1.0f / (1.0f + s.step * s.damping);
    kb::Vec2 v = s.velocity;
    kb::Vec2 at;
    for (int i = 0; i < steps; ++i) {
        kb::Vec2 accel = s.gravity;
        if (i == 0) accel = accel + s.push * (1.0f / s.mass);
        v = (v + accel * s.step) * keep;
        at = at + v * s.step;
        out.push_back(at);
    }
    return out;
}

bool FlyingWithABullet(const PlayerScript* p) {
    // A gun whose run has ended fires no more: its stop detection switched it off, or it fell
    // behind the view's left edge still holding bullets, and the results panel is on its way.
    const bool runOver = GameManager::instance && GameManager::instance->IsGameOver();
    return p && p->Enabled() && !runOver && !p->primerTiro && p->totBullets > 0;
}

bool ThrowPreview::Shown() const {
    return FlyingWithABullet(gun.Get());
}

int ThrowPreview::LeadSteps(float step) {
    if (!(step > 0)) return 0;
    return static_cast<int>(std::lround(kLeadSeconds / step));
}

void ThrowPreview::OnCreate() {
    renderer_ = GetHost().FindService<kb::Renderer>();
    if (renderer_)
        renderer_->BeforeEachPicture(*this, [this] {
            if (stale_) Show();
        });
    Show();
}

void ThrowPreview::FrameTick() {
    // With no frame drawn (or no renderer at all) the path is nobody's to see: it waits for a
    // picture, if one comes, or for a reader's CatchUp.
    if (!renderer_ || !renderer_->Drawing()) {
        stale_ = ShowOrHide();
        return;
    }
    Show();
}

bool ThrowPreview::ShowOrHide() {
    const bool shown = Shown();
    for (const auto& d : dots)
        if (d) d->visible = shown;
    if (arrow) arrow->visible = shown;
    return shown;
}

void ThrowPreview::Show() {
    stale_ = false;
    if (!ShowOrHide()) return;
    PlayerScript& p = *gun;
    const kb::Rigidbody* body = p.myBody.Get();
    const auto* world = GetHost().FindService<kb::PhysicsWorld>();
    // Read as the last step left the body: a reading that realised pending bodies would change
    // the order the world creates them in, and with it the run.
    const auto state = body ? body->AsStepped() : std::nullopt;
    if (!state || !world) return;

    const kb::Node& node = GetNode();
    const float turn = node.Rotation();
    // A reaction time ahead, under the gun's own rules of spin while it has bullets (no shot in
    // between: this is the one being shown).
    const float step = FixedDeltaTime();
    const int32_t limit = p.angularSpeedLimit;
    const auto ahead =
        world->LookAhead(*body, LeadSteps(step), step, [limit](kb::PhysicsWorld::Motion& m) {
            gun::LimitSpin(m.angularVelocity, limit);
            gun::KeepSpinning(m.velocity, m.angularVelocity, m.position.y);
        });
    throwRotation_ = ahead ? ahead->rotation : turn;
    kb::Vec2 d;
    kb::SinCos(throwRotation_ * kb::kDegToRad, d.y, d.x);
    forward_ = d.x >= 0;
    // The arrow turns about the gun's origin from where it stands along the gun's own +x.
    const float offTurn = throwRotation_ - turn;
    if (arrow) {
        arrow->sprite = art::ThrowArrow(forward_);
        kb::Node& an = arrow->GetNode();
        const kb::Vec2 at = kb::Rotate(arrowAt, offTurn);
        an.SetLocalPosition({at.x, at.y, an.LocalPosition().z});
        an.SetLocalRotation(offTurn);
    }
    ThrowStart s;
    s.velocity = ahead ? ahead->velocity : state->velocity;
    s.push = d * p.force;
    s.mass = state->mass;
    s.damping = body->Drag();
    s.gravity = world->Gravity() * body->GravityScale();
    s.step = step;
    const std::vector<kb::Vec2> path = PredictThrow(s, kDots * kStepsPerDot);
    if (path.empty()) return;

    // The dots are the gun's children: placed in its own frame, they are drawn where the gun is
    // drawn between two steps, never a step behind it.
    const kb::Vec3 scale = node.LossyScale();
    const float inv = scale.x != 0 ? 1.0f / scale.x : 1.0f;
    const kb::Vec3 at3 = node.Position();
    const kb::Vec2 centre = state->centreOfMass - kb::Vec2{at3.x, at3.y};
    const kb::Sprite& look = forward_ ? art::ThrowMark() : art::ThrowMiss();
    for (size_t i = 0; i < dots.size(); ++i) {
        kb::SpriteRenderer* r = dots[i].Get();
        if (!r) continue;
        const size_t k = std::min(path.size() - 1, (i + 1) * kStepsPerDot - 1);
        const kb::Vec2 here = path[k];
        const kb::Vec2 before = k > 0 ? path[k - 1] : kb::Vec2{};
        const kb::Vec2 local = kb::Rotate(centre + here, -turn) * inv;
        kb::Node& dn = r->GetNode();
        dn.SetLocalPosition({local.x, local.y, 0});
        const kb::Vec2 way = here - before;
        dn.SetLocalRotation(kb::Atan2(way.y, way.x) * kb::kRadToDeg - turn);
        r->sprite = look;
        // Fading out along the way: the near part is the sure part.
        const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(dots.size());
        r->color = {1, 1, 1, 0.35f + 0.6f * fade};
    }
}

}  // namespace kickback
