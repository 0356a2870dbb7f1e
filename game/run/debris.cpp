/*
 * Kicks the shell casing away on its first frame and removes short-lived objects, either by a
 * timer or by an operation called by name.
 */
#include "game/run/debris.hpp"

#include <cmath>

#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace kickback {

void Casquillo::OnFirstFrame() {
    auto* body = Object().Get<kb::Rigidbody>();
    // Leaves before drawing a number, so without a body `angle_` stays -1.
    if (!body) return;
    angle_ = Rand().Range(0, 180);
    float a = static_cast<float>(angle_) * kb::kDegToRad;
    body->AddForce(kb::Vec2{std::cos(a), std::sin(a)} * 2050.0f);
    body->SetAngularVelocity(-300);
}

void DestroyByTime::OnCreate() {
    // Registered here so that the name exists when OnFirstFrame schedules it.
    Operation("DestroyObject", [this] { DestroyObject(); });
}
void DestroyByTime::OnFirstFrame() {
    CallLater("DestroyObject", delay);
}
void DestroyByTime::DestroyObject() {
    Destroy(Object());
}

void DestroyByEnd::OnCreate() {
    Operation("DestroyGameObject", [this] { DestroyGameObject(); });
}
void DestroyByEnd::DestroyGameObject() {
    Destroy(Object());
}

}  // namespace kickback
