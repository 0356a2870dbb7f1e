// Colliders: the shapes of an object in the physics world, solid or trigger.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/object.hpp"

class b2Body;
class b2Fixture;
class b2Shape;

namespace kb {

class PhysicsWorld;
class Rigidbody;

// A collider belongs to the Rigidbody on its own object or on the nearest ancestor that has one,
// placed relative to that body (node offsets, rotation and scale included); with no Rigidbody
// above it, it gets a static body of its own that follows its node. Its layer is its object's
// Layer(). Shapes are taken from the node hierarchy when the collider is realised (at the next
// step, or when its body is first used); changing a shape setting rebuilds it.
class Collider : public Component, private Node::Follower {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    // Restitution: 0 keeps nothing of the impact speed, 1 bounces back at full speed.
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    float Density() const { return density_; }
    void SetDensity(float density);

    // The Rigidbody this collider moves with, or nullptr (its own static body, or not realised).
    Rigidbody* AttachedRigidbody() const { return rigidbody_; }
    int Layer() const;
    // Whether Box2D holds its fixtures (a degenerate shape realises with none).
    bool Realised() const { return realised_; }
    size_t FixtureCount() const { return fixtures_.size(); }

    void OnAttached() override;
    void OnActiveChanged(bool active) override;

protected:
    // Maps a point of this collider's node space to the space of the body it is attached to.
    struct Frame {
        Node* node;
        Vec2 bodyPos;
        float bodyRot;
        Vec2 ToBody(Vec2 local) const;
        float Scale() const;  // the larger axis of the node's scale, for radii
    };
    // Builds the Box2D shapes, in body space; an empty result means nothing to collide with.
    virtual void MakeShapes(const Frame& frame,
                            std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
    void Rebuild();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    void Realise();
    void Unrealise();
    void OnPoseMoved() override;

    PhysicsWorld* world_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    b2Body* ownBody_ = nullptr;  // when no Rigidbody is above
    std::vector<b2Fixture*> fixtures_;
    bool realised_ = false;
    bool pending_ = false;

    bool isTrigger_ = false;
    float friction_ = 0.2f;
    float bounciness_ = 0;
    float density_ = 1;

    // Pose sync of the own static body, which follows the node while it exists.
    Vec2 syncedNodePos_;
    float syncedNodeRot_ = 0;
    uint64_t order_ = 0;           // registration order: own bodies are synced in it
    bool movedSinceSync_ = false;  // the node's world pose may differ from the own body's
    bool following_ = false;       // told of the node's moves while the own body exists
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec2 size, Vec2 offset = {}, float angle = 0)
        : size_(size), offset_(offset), angle_(angle) {}
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    // Degrees, in the node's space.
    float Angle() const { return angle_; }
    void SetAngle(float deg);

protected:
    void MakeShapes(const Frame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;

private:
    Vec2 size_{1, 1};
    Vec2 offset_;
    float angle_ = 0;
};

class CircleCollider : public Collider {
public:
    CircleCollider() = default;
    explicit CircleCollider(float radius, Vec2 offset = {}) : radius_(radius), offset_(offset) {}
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

protected:
    void MakeShapes(const Frame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;

private:
    float radius_ = 0.5f;
    Vec2 offset_;
};

// A solid outline of any number of points. Box2D holds convex polygons of at most 8 vertices, so
// the outline is split into such pieces (see SplitConvex), one fixture each.
class PolygonCollider : public Collider {
public:
    PolygonCollider() = default;
    explicit PolygonCollider(std::vector<Vec2> points, Vec2 offset = {})
        : points_(std::move(points)), offset_(offset) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

protected:
    void MakeShapes(const Frame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;

private:
    std::vector<Vec2> points_;
    Vec2 offset_;
};

// An open chain of line segments, solid from both sides (the ground's surface line).
class EdgeCollider : public Collider {
public:
    EdgeCollider() = default;
    explicit EdgeCollider(std::vector<Vec2> points, Vec2 offset = {})
        : points_(std::move(points)), offset_(offset) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

protected:
    void MakeShapes(const Frame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const override;

private:
    std::vector<Vec2> points_;
    Vec2 offset_;
};

}  // namespace kb
