#include "platform/physics/rigidbody.hpp"

#include "platform/host/host.hpp"
#include "platform/physics/box2d_convert.hpp"
#include "platform/physics/physics_world.hpp"

namespace kb {

namespace {
b2BodyType ToB2Type(BodyType t) {
    switch (t) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}
}  // namespace

// world_ is already null if the physics world died first, since its destructor clears it.
// Otherwise Unregister destroys the Box2D body and requeues surviving shapes.
Rigidbody::~Rigidbody() {
    if (following_) GetNode().RemoveFollower(*this);
    if (world_) world_->Unregister(*this);
}

// The world is looked up only here, so the service must exist before the component is attached;
// otherwise no body is ever made.
void Rigidbody::OnAttached() {
    world_ = GetHost().FindService<PhysicsWorld>();
    if (!world_) return;
    world_->Register(*this);
    following_ = true;
    GetNode().AddFollower(*this);
}

void Rigidbody::OnPoseMoved() {
    if (world_) world_->NoteMoved(*this);
}

void Rigidbody::OnActiveChanged(bool active) {
    if (body_) body_->SetEnabled(active);
}

// Creates the body if needed, attaches waiting shapes so mass and centre are right, then pushes a
// node pose changed since the last sync. Null only without a world.
b2Body* Rigidbody::Body() const {
    if (!world_) return nullptr;
    auto* self = const_cast<Rigidbody*>(this);
    if (!body_) world_->CreateBody(*self);
    world_->RealisePending();
    world_->PushNodePose(*self);
    return body_;
}

void Rigidbody::SetType(BodyType type) {
    type_ = type;
    if (body_) {
        body_->SetType(drivenByTransform_ ? b2_dynamicBody : ToB2Type(type));
        // Box2D recomputes mass from shape densities when the type changes, so mass_ must be put
        // back.
        ApplyMass();
    }
}

// The motion is read as it stands, without Body(): a reading that realised the world's pending
// shapes or pushed a node's pose would change the order Box2D is given its work in, and so the
// steps after it. A run must step the same whoever looks at it (the bot does, a replay does not).
// Before the body exists it is what the body will start with.
Vec2 Rigidbody::Velocity() const {
    if (body_) return FromB2(body_->GetLinearVelocity());
    return drivenByTransform_ ? Vec2{} : velocity_;
}

void Rigidbody::SetVelocity(Vec2 v) {
    if (!Finite(v)) return;
    // Stored before Body() is called, because a body created by that call takes its starting
    // velocity from this field.
    velocity_ = v;
    if (b2Body* b = Body(); b && !drivenByTransform_) b->SetLinearVelocity(kb::ToB2(v));
}

float Rigidbody::AngularVelocity() const {
    if (body_) return body_->GetAngularVelocity() * kRadToDeg;
    return drivenByTransform_ ? 0.0f : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float degPerSecond) {
    if (!Finite(degPerSecond)) return;
    angularVelocity_ = degPerSecond;
    if (b2Body* b = Body(); b && !drivenByTransform_)
        b->SetAngularVelocity(degPerSecond * kDegToRad);
}

void Rigidbody::SetGravityScale(float scale) {
    if (!Finite(scale)) return;
    gravityScale_ = scale;
    ApplyGravityScale();
}

void Rigidbody::ApplyGravityScale() {
    if (!body_) return;
    body_->SetGravityScale(drivenByTransform_ ? 0.0f : gravityScale_);
    // A body that hung weightless has fallen asleep; new gravity must reach it.
    body_->SetAwake(true);
}

float Rigidbody::Mass() const {
    if (b2Body* b = Body()) return b->GetMass();
    return mass_;
}

Vec2 Rigidbody::CenterOfMass() const {
    if (b2Body* b = Body()) return FromB2(b->GetWorldCenter());
    return GetNode().Position().xy();
}

std::optional<Rigidbody::Stepped> Rigidbody::AsStepped() const {
    if (!body_) return std::nullopt;
    return Stepped{FromB2(body_->GetLinearVelocity()), FromB2(body_->GetWorldCenter()),
                   body_->GetMass()};
}

float Rigidbody::Inertia() const {
    b2Body* b = Body();
    if (!b) return 0;
    // Box2D reports inertia about the body origin; ours is about the centre of mass.
    return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

void Rigidbody::SetMass(float mass) {
    if (!Finite(mass) || mass <= 0) return;
    mass_ = mass;
    // Body() first attaches pending shapes, whose mass data ApplyMass scales from.
    if (Body()) ApplyMass();
}

void Rigidbody::ApplyMass() {
    if (!body_ || mass_ <= 0 || body_->GetType() != b2_dynamicBody) return;
    // Start from what the shapes give, so the centre is theirs; then scale the inertia about that
    // centre by the same factor as the mass, which is what a uniform change of density does.
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    float c2 = b2Dot(md.center, md.center);
    float inertiaAtCentre = md.I - md.mass * c2;
    float ratio = md.mass > 0 ? mass_ / md.mass : 0.0f;
    md.mass = mass_;
    md.I = inertiaAtCentre > 0 ? inertiaAtCentre * ratio + mass_ * c2 : 0.0f;
    body_->SetMassData(&md);
}

void Rigidbody::SetDrag(float drag) {
    if (!Finite(drag)) return;
    // Negative damping would add speed, so it is clamped to 0.
    drag_ = drag < 0 ? 0 : drag;
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!Finite(drag)) return;
    angularDrag_ = drag < 0 ? 0 : drag;
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (body_) {
        body_->SetFixedRotation(fixed || drivenByTransform_);
        ApplyMass();
    }
}

void Rigidbody::SetBullet(bool bullet) {
    bullet_ = bullet;
    if (body_) body_->SetBullet(bullet);
}

// A driven body is dynamic whatever type_ says, because Box2D makes no contacts between two
// non-dynamic bodies. Gravity, rotation and sleep are switched off so that only the node moves it.
void Rigidbody::SetDrivenByTransform(bool driven) {
    drivenByTransform_ = driven;
    if (!body_) return;
    body_->SetType(driven ? b2_dynamicBody : ToB2Type(type_));
    body_->SetFixedRotation(driven || fixedRotation_);
    body_->SetSleepingAllowed(!driven);
    if (driven) {
        body_->SetLinearVelocity(b2Vec2_zero);
        body_->SetAngularVelocity(0);
    }
    ApplyGravityScale();
    // Comes last because the type and fixed-rotation changes above reset the mass.
    ApplyMass();
}

void Rigidbody::AddForce(Vec2 force) {
    if (!Finite(force)) return;
    if (b2Body* b = Body()) b->ApplyForceToCenter(kb::ToB2(force), true);
}

Vec2 Rigidbody::Position() const {
    if (b2Body* b = Body()) return FromB2(b->GetPosition());
    return GetNode().Position().xy();
}

float Rigidbody::Rotation() const {
    if (b2Body* b = Body()) return b->GetAngle() * kRadToDeg;
    return GetNode().Rotation();
}

}  // namespace kb
