/*
 * Throws a casing once on its first frame, and lets two removers destroy their own object through
 * a named operation registered at creation.
 */
#include "game/run/debris.hpp"

#include <cmath>

#include "platform/maths/maths.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace kickback {

void Casquillo::OnFirstFrame() {
    auto* body = Object().Get<kb::Rigidbody>();
    if (!body) return;
    angle_ = Rand().Range(0, 180);
    kb::Vec2 d;
    // Sine goes to y, so 90 degrees throws straight up and 0 along +x.
    kb::SinCos(static_cast<float>(angle_) * kb::kDegToRad, d.y, d.x);
    body->AddForce(d * 2050.0f);
    body->SetAngularVelocity(-300);
}

void DestroyByTime::OnCreate() {
    Operation("DestroyObject", [this] { DestroyObject(); });
}
void DestroyByTime::OnFirstFrame() {
    // The name ties this call to the operation registered in OnCreate; change both together.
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
