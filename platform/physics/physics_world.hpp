// The physics world: a host service that owns the Box2D world and keeps it and the scene's nodes
// in step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigidbody.hpp"

class b2World;
class b2Body;

namespace kb {

// "Unlimited length" for a ray is a long finite segment: 10 000 units, far beyond any view.
constexpr float kUnlimitedRay = 10000.0f;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

// Add with host.AddService<PhysicsWorld>() before building objects that carry bodies or
// colliders; reach it with host.FindService<PhysicsWorld>().
//
// One Step (called by the host once per fixed step, after the behaviours' physics ticks):
//   1. bodies and fixtures of components added since the last step are created, at their nodes'
//      poses of this moment;
//   2. node poses the game changed are pushed into their bodies;
//   3. Box2D steps (8 velocity, 3 position iterations): forces added since the last step act;
//   4. dynamic and kinematic bodies write their poses back to their nodes;
//   5. the begin-contact events of the step are delivered (never inside Box2D's callbacks: the
//      world is locked there).
class PhysicsWorld : public HostService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void Step(Host& host, float step) override;
    FramePhase Phase() const override { return FramePhase::Physics; }

    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    // With no body or collider left, replaces the Box2D world by a new one of the same gravity:
    // Box2D's order of contacts follows the history of its broad-phase tree, so a scene that
    // starts in a fresh world steps as it would in a new process (a replay plays it so). Returns
    // whether it did.
    bool StartAfresh();

    // The layer matrix: by default every layer collides with every layer. Applies to triggers
    // too. Out-of-range layers are ignored (and never collide).
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The nearest collider that a ray from origin along direction meets within maxDistance, on a
    // layer of layerMask. Triggers are skipped unless includeTriggers. A zero or non-finite
    // direction, or a distance that is not positive, hits nothing. A ray that starts inside a
    // solid polygon does not hit that polygon (Box2D has no normal to give there). Shapes added or
    // moved since the last step are brought up to date first.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, uint32_t layerMask,
                                      float maxDistance = kUnlimitedRay,
                                      bool includeTriggers = false);

    // A body's motion: where it is and how it moves (rotation in degrees, spin in degrees a
    // second).
    struct Motion {
        Vec2 position;
        float rotation = 0;
        Vec2 velocity;
        float angularVelocity = 0;
    };
    // Where `body` would be after `steps` steps of `step` seconds left to itself, for what only
    // draws: a bare Box2D world holds a copy of the body as the last step left it and of every
    // fixed or scripted shape it could meet on the way (on a layer it collides with), and steps
    // it; before each step `beforeStep` may change the motion, as a behaviour's physics tick
    // does. This world is only read: no body is created, no pose pushed, so looking ahead changes
    // nothing in how it steps. Nothing before the body exists.
    std::optional<Motion> LookAhead(const Rigidbody& body, int steps, float step,
                                    const std::function<void(Motion&)>& beforeStep = {}) const;

    // Counts for tests and diagnostics.
    int BodyCount() const;
    // The Box2D world itself, read-only: the benchmarks copy its bodies into a bare world to
    // measure this layer against Box2D alone.
    const b2World& Box2DWorld() const { return *world_; }
    int ContactEventsDelivered() const { return delivered_; }
    // Node poses the syncs before steps and ray casts have read so far: only the nodes that
    // moved since the last sync are read.
    uint64_t PosesSynced() const { return posesSynced_; }
    uint64_t RaysCast() const { return raysCast_; }
    // Seconds spent inside Box2D's own step so far, counted while the host measures its frames
    // or once asked here (the benchmarks set the game's whole loop against it).
    double Box2DSeconds() const { return box2dSeconds_; }
    void MeasureBox2D(bool on) { measureBox2D_ = on; }

    // Creates the bodies and fixtures still waiting (also done at the start of every step).
    void RealisePending();

private:
    friend class Rigidbody;
    friend class Collider;
    class Listener;
    class Filter;

    struct PendingContact {
        Ref<Collider> a, b;
        bool trigger;
        std::vector<Vec2> points;
        Vec2 velocityA, velocityB;
    };

    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Queue(Collider& c);
    // A node under a body or an own static body changed its world pose: it is synced before the
    // next step or ray cast, and nothing else is.
    void NoteMoved(Rigidbody& rb);
    void NoteMoved(Collider& c);
    void ForgetMoved(Collider& c);
    void CreateBody(Rigidbody& rb);
    void DestroyBody(Rigidbody& rb);
    void RefilterAll();
    void PushNodePoses();
    void PushNodePose(Rigidbody& rb);
    void HoldDrivenBodies();
    void PullBodyPoses();
    void DeliverContacts();
    b2World& World() { return *world_; }

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::array<uint32_t, kLayerCount> matrix_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> pending_;
    std::vector<Rigidbody*> movedBodies_;    // bodies whose nodes moved since the last sync
    std::vector<Collider*> movedColliders_;  // own static bodies whose nodes moved since then
    std::vector<Rigidbody*> spareBodies_;    // the last sync's lists, kept for their room
    std::vector<Collider*> spareColliders_;
    uint64_t nextOrder_ = 1;
    std::vector<PendingContact> contacts_;
    int delivered_ = 0;
    uint64_t posesSynced_ = 0;
    uint64_t raysCast_ = 0;
    double box2dSeconds_ = 0;
    bool measureBox2D_ = false;
};

}  // namespace kb
