// A rigid body: the component that makes an object move under the physics world.
#pragma once

#include <optional>

#include "platform/host/object.hpp"

class b2Body;

namespace kb {

class Collider;
class PhysicsWorld;

enum class BodyType { Static, Kinematic, Dynamic };

// The game speaks degrees; Box2D speaks radians. Only this layer converts.
//
// Every setting can be read and written before the first physics step: the body is created on
// demand at the node's pose of that moment, and a node the game moves later (a template placed by
// Spawn) is pushed into the body before the next step. Without a PhysicsWorld service the
// component only keeps its settings.
class Rigidbody : public Component, private Node::Follower {
public:
    Rigidbody() = default;
    explicit Rigidbody(BodyType type) : type_(type) {}
    ~Rigidbody() override;

    BodyType Type() const { return type_; }
    void SetType(BodyType type);

    // The motion reads as the body stands and changes nothing in the world (no pending body is
    // created, no node pose pushed), whoever reads it: a run steps the same looked at or not.
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, positive counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degPerSecond);

    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Without SetMass the mass comes from the colliders' densities.
    float Mass() const;
    // Keeps the centre of mass the shapes give and scales the rotational inertia to the new mass.
    // A mass that is not positive and finite is ignored.
    void SetMass(float mass);
    // World centre of mass, and rotational inertia about it (0 without a world).
    Vec2 CenterOfMass() const;
    float Inertia() const;
    // Linear damping ("drag") and angular damping, both per second, never negative.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool FixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    bool Bullet() const { return bullet_; }
    void SetBullet(bool bullet);

    // A body the game moves by its node alone (the terrain markers that travel with the camera).
    // Box2D creates contacts only when one body is dynamic, so a kinematic body would never
    // enter a static trigger; this body is dynamic with gravity 0 and its velocity held at 0, and
    // its pose is taken from the node before every step and never written back.
    bool DrivenByTransform() const { return drivenByTransform_; }
    void SetDrivenByTransform(bool driven);

    // A force for the next step, at the centre of mass: it changes the velocity by
    // force × step ÷ mass, and forces added before the same step add up.
    void AddForce(Vec2 force);

    // World pose of the body (the node's until the body exists); rotation in degrees.
    Vec2 Position() const;
    float Rotation() const;

    // The body as the last step left it, for what only draws or looks: unlike the mass, centre
    // and pose readers above, it creates no pending body and pushes no node pose, so looking
    // changes nothing in how the world steps. Nothing before the body exists.
    struct Stepped {
        Vec2 velocity;
        Vec2 centreOfMass;
        float mass = 0;
    };
    std::optional<Stepped> AsStepped() const;

    // Whether Box2D holds a body for this component yet (for tests and diagnostics).
    bool Realised() const { return body_ != nullptr; }

    void OnAttached() override;
    void OnActiveChanged(bool active) override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    void OnPoseMoved() override;
    b2Body* Body() const;  // realises on demand; nullptr without a world
    void ApplyMass();
    void ApplyGravityScale();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;

    BodyType type_ = BodyType::Dynamic;
    Vec2 velocity_;
    float angularVelocity_ = 0;  // degrees per second
    float gravityScale_ = 1;
    float mass_ = 0;  // 0: from the shapes
    float drag_ = 0;
    float angularDrag_ = 0;
    bool fixedRotation_ = false;
    bool bullet_ = false;
    bool drivenByTransform_ = false;

    // Pose sync: what the node and the body read when they were last made to agree.
    Vec2 syncedNodePos_;
    float syncedNodeRot_ = 0;
    float syncedBodyX_ = 0, syncedBodyY_ = 0, syncedBodyAngle_ = 0;
    uint64_t order_ = 0;           // registration order: bodies are synced in it
    bool movedSinceSync_ = false;  // the node's world pose may differ from the body's
    bool following_ = false;       // told of the node's moves
};

}  // namespace kb
