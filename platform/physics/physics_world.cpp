#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "platform/host/behaviour.hpp"
#include "platform/physics/box2d_convert.hpp"

namespace kb {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

// Calls fn on every behaviour of obj, enabled or not: a disabled behaviour stops ticking but
// still hears its object's contacts. Stops if a callback deactivates or destroys the object.
template <class F>
void ForEachBehaviour(GameObject& obj, F&& fn) {
    const auto& comps = obj.Components();
    size_t n = comps.size();  // components added by a callback wait for the next contact
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        if (!obj.ActiveInHierarchy()) return;
        if (auto* b = ComponentAs<Behaviour>(comps[i].get())) fn(*b);
    }
}

// The collider's own object hears its contacts; so does the object of the body it belongs to,
// when that is another (a shape on a child of the gun reports to the gun).
template <class F>
void DeliverToSide(Collider& c, F&& fn) {
    ForEachBehaviour(c.Object(), fn);
    Rigidbody* rb = c.AttachedRigidbody();
    if (rb && &rb->Object() != &c.Object() && c.Object().ActiveInHierarchy())
        ForEachBehaviour(rb->Object(), fn);
}

}  // namespace

// Box2D's callbacks run inside its step, with the world locked: they only record.
class PhysicsWorld::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : world_(w) {}
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return;
        PendingContact e{a, b, fa->IsSensor() || fb->IsSensor(), {}, {}, {}};
        if (!e.trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int count = contact->GetManifold()->pointCount;
            for (int i = 0; i < count; ++i)
                e.points.push_back(FromB2(wm.points[i]));
            e.velocityA = FromB2(fa->GetBody()->GetLinearVelocity());
            e.velocityB = FromB2(fb->GetBody()->GetLinearVelocity());
        }
        world_.contacts_.push_back(std::move(e));
    }

private:
    PhysicsWorld& world_;
};

class PhysicsWorld::Filter : public b2ContactFilter {
public:
    explicit Filter(const PhysicsWorld& w) : world_(w) {}
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider* a = ColliderOf(fa);
        Collider* b = ColliderOf(fb);
        if (!a || !b) return false;
        // Destroyed objects stay in the world until the frame ends; they touch nothing more.
        if (a->Object().Destroyed() || b->Object().Destroyed()) return false;
        return world_.LayersCollide(a->Layer(), b->Layer());
    }

private:
    const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2{0.0f, -9.81f})),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
    matrix_.fill(LayerMask::kEverything);
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (not the host's order, but possible) forget it.
    for (Rigidbody* rb : bodies_) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
    }
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->rigidbody_ = nullptr;
        c->ownBody_ = nullptr;
        c->fixtures_.clear();
        c->realised_ = false;
    }
}

bool PhysicsWorld::StartAfresh() {
    if (!bodies_.empty() || !colliders_.empty()) return false;
    const b2Vec2 gravity = world_->GetGravity();
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    return true;
}

Vec2 PhysicsWorld::Gravity() const {
    return FromB2(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    if (Finite(gravity)) world_->SetGravity(ToB2(gravity));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (!IsValidLayer(a) || !IsValidLayer(b)) return;
    if (collide) {
        matrix_[a] |= LayerMask::Of(b);
        matrix_[b] |= LayerMask::Of(a);
    } else {
        matrix_[a] &= ~LayerMask::Of(b);
        matrix_[b] &= ~LayerMask::Of(a);
    }
    RefilterAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return IsValidLayer(a) && IsValidLayer(b) && LayerMask::Contains(matrix_[a], b);
}

void PhysicsWorld::RefilterAll() {
    // Box2D keeps contacts it already made; Refilter makes it ask the filter again.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
}

int PhysicsWorld::BodyCount() const {
    return world_->GetBodyCount();
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsWorld::Register(Rigidbody& rb) {
    bodies_.push_back(&rb);
    rb.order_ = nextOrder_++;
    // Shapes already realised under this node now belong to this body (a Rigidbody added after
    // its colliders were used).
    Node& node = rb.GetNode();
    for (Collider* c : colliders_) {
        if (!c->realised_) continue;
        Node& cn = c->GetNode();
        if (&cn == &node || cn.IsDescendantOf(node)) {
            c->Unrealise();
            Queue(*c);
        }
    }
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    for (Collider* c : colliders_) {
        if (c->rigidbody_ != &rb) continue;
        c->Unrealise();
        // A shape that outlives its body (not destroyed with it) finds another one.
        if (!c->Object().Destroyed()) Queue(*c);
    }
    DestroyBody(rb);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    if (rb.movedSinceSync_)
        movedBodies_.erase(std::remove(movedBodies_.begin(), movedBodies_.end(), &rb),
                           movedBodies_.end());
    rb.movedSinceSync_ = false;
    rb.world_ = nullptr;
}

void PhysicsWorld::Register(Collider& c) {
    colliders_.push_back(&c);
    c.order_ = nextOrder_++;
    Queue(c);
}

void PhysicsWorld::Unregister(Collider& c) {
    c.Unrealise();
    // Each is in the list once: found from the front, where the oldest (the first to go) are.
    if (auto it = std::find(colliders_.begin(), colliders_.end(), &c); it != colliders_.end())
        colliders_.erase(it);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), &c), pending_.end());
    c.pending_ = false;
    c.world_ = nullptr;
}

void PhysicsWorld::NoteMoved(Rigidbody& rb) {
    if (rb.movedSinceSync_) return;
    rb.movedSinceSync_ = true;
    movedBodies_.push_back(&rb);
}

void PhysicsWorld::NoteMoved(Collider& c) {
    if (c.movedSinceSync_) return;
    c.movedSinceSync_ = true;
    movedColliders_.push_back(&c);
}

void PhysicsWorld::ForgetMoved(Collider& c) {
    if (!c.movedSinceSync_) return;
    c.movedSinceSync_ = false;
    movedColliders_.erase(std::remove(movedColliders_.begin(), movedColliders_.end(), &c),
                          movedColliders_.end());
}

void PhysicsWorld::Queue(Collider& c) {
    if (c.pending_) return;
    c.pending_ = true;
    pending_.push_back(&c);
}

void PhysicsWorld::CreateBody(Rigidbody& rb) {
    if (rb.body_) return;
    Node& node = rb.GetNode();
    Vec2 pos = node.Position().xy();
    float rot = node.Rotation();
    bool driven = rb.drivenByTransform_;
    b2BodyDef def;
    switch (driven ? BodyType::Dynamic : rb.type_) {
        case BodyType::Static:
            def.type = b2_staticBody;
            break;
        case BodyType::Kinematic:
            def.type = b2_kinematicBody;
            break;
        case BodyType::Dynamic:
            def.type = b2_dynamicBody;
            break;
    }
    def.position = ToB2(pos);
    def.angle = rot * kDegToRad;
    if (!driven) {
        def.linearVelocity = ToB2(rb.velocity_);
        def.angularVelocity = rb.angularVelocity_ * kDegToRad;
    }
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.fixedRotation = rb.fixedRotation_ || driven;
    def.bullet = rb.bullet_;
    def.allowSleep = !driven;  // asleep, it would meet no trigger
    def.gravityScale = driven ? 0.0f : rb.gravityScale_;
    def.enabled = rb.Object().ActiveInHierarchy();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    rb.syncedNodePos_ = pos;
    rb.syncedNodeRot_ = rot;
    rb.syncedBodyX_ = def.position.x;
    rb.syncedBodyY_ = def.position.y;
    rb.syncedBodyAngle_ = def.angle;
    rb.ApplyMass();
}

void PhysicsWorld::DestroyBody(Rigidbody& rb) {
    if (!rb.body_) return;
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
}

void PhysicsWorld::RealisePending() {
    if (pending_.empty()) return;
    // Realising may create bodies but never queues; take the list so a re-entrant call is a
    // no-op.
    std::vector<Collider*> now;
    now.swap(pending_);
    for (Collider* c : now)
        c->Realise();
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::PushNodePose(Rigidbody& rb) {
    b2Body* body = rb.body_;
    if (!body) return;
    Node& node = rb.GetNode();
    Vec2 pos = node.Position().xy();
    float rot = node.Rotation();
    if (pos == rb.syncedNodePos_ && rot == rb.syncedNodeRot_) return;
    body->SetTransform(ToB2(pos), rot * kDegToRad);
    // A moved body must be awake: Box2D updates no contact between two resting bodies.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    rb.syncedNodePos_ = pos;
    rb.syncedNodeRot_ = rot;
    rb.syncedBodyX_ = body->GetPosition().x;
    rb.syncedBodyY_ = body->GetPosition().y;
    rb.syncedBodyAngle_ = body->GetAngle();
}

void PhysicsWorld::PushNodePoses() {
    // Only what moved since the last sync, in the order the bodies were registered: Box2D's
    // broad phase pairs up moved shapes in the order they moved, so the order is part of what
    // makes a run repeat exactly.
    auto byOrder = [](const auto* a, const auto* b) { return a->order_ < b->order_; };
    // The lists are taken whole, and what they held handed back empty, so that no step
    // allocates (a sync started from within this one takes fresh lists).
    if (!movedBodies_.empty()) {
        std::vector<Rigidbody*> moved = std::exchange(spareBodies_, {});
        moved.swap(movedBodies_);
        std::sort(moved.begin(), moved.end(), byOrder);
        posesSynced_ += moved.size();
        for (Rigidbody* rb : moved) {
            rb->movedSinceSync_ = false;
            if (!rb->body_) CreateBody(*rb);
            PushNodePose(*rb);
        }
        moved.clear();
        spareBodies_.swap(moved);
    }
    if (movedColliders_.empty()) return;
    std::vector<Collider*> moved = std::exchange(spareColliders_, {});
    moved.swap(movedColliders_);
    std::sort(moved.begin(), moved.end(), byOrder);
    posesSynced_ += moved.size();
    for (Collider* c : moved) {
        c->movedSinceSync_ = false;
        if (!c->ownBody_) continue;
        Node& node = c->GetNode();
        Vec2 pos = node.Position().xy();
        float rot = node.Rotation();
        if (pos == c->syncedNodePos_ && rot == c->syncedNodeRot_) continue;
        c->ownBody_->SetTransform(ToB2(pos), rot * kDegToRad);
        c->syncedNodePos_ = pos;
        c->syncedNodeRot_ = rot;
    }
    moved.clear();
    spareColliders_.swap(moved);
}

void PhysicsWorld::HoldDrivenBodies() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->drivenByTransform_ || !rb->body_) continue;
        // Only the node moves it: nothing the solver did last step carries over.
        rb->body_->SetLinearVelocity(b2Vec2_zero);
        rb->body_->SetAngularVelocity(0);
    }
}

void PhysicsWorld::PullBodyPoses() {
    for (Rigidbody* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body || rb->drivenByTransform_ || body->GetType() == b2_staticBody) continue;
        const b2Vec2& p = body->GetPosition();
        float angle = body->GetAngle();
        if (p.x == rb->syncedBodyX_ && p.y == rb->syncedBodyY_ && angle == rb->syncedBodyAngle_)
            continue;
        Node& node = rb->GetNode();
        float z = node.Position().z;
        node.SetPosition({p.x, p.y, z});
        node.SetRotation(angle * kRadToDeg);
        // Read back what the node holds, so float noise through a parent's inverse is not taken
        // for a move by the game next step.
        rb->syncedNodePos_ = node.Position().xy();
        rb->syncedNodeRot_ = node.Rotation();
        rb->syncedBodyX_ = p.x;
        rb->syncedBodyY_ = p.y;
        rb->syncedBodyAngle_ = angle;
    }
}

void PhysicsWorld::Step(Host& host, float step) {
    if (!(step > 0) || !Finite(step)) return;
    RealisePending();
    PushNodePoses();
    HoldDrivenBodies();
    if (measureBox2D_ || host.MeasuringFrames()) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        world_->Step(step, kVelocityIterations, kPositionIterations);
        box2dSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
    } else {
        world_->Step(step, kVelocityIterations, kPositionIterations);
    }
    PullBodyPoses();
    DeliverContacts();
}

void PhysicsWorld::DeliverContacts() {
    std::vector<PendingContact> events;
    events.swap(contacts_);
    for (PendingContact& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        // An earlier event may have switched off or destroyed either side.
        auto live = [&] {
            return a && b && a->Object().ActiveInHierarchy() && b->Object().ActiveInHierarchy();
        };
        if (!live()) continue;
        ++delivered_;
        if (e.trigger) {
            DeliverToSide(*a, [&](Behaviour& h) { h.OnTriggerContact(*b); });
            if (!live()) continue;
            DeliverToSide(*b, [&](Behaviour& h) { h.OnTriggerContact(*a); });
            continue;
        }
        Collision ca{&b->Object(), b, a, e.points, e.velocityA - e.velocityB};
        DeliverToSide(*a, [&](Behaviour& h) { h.OnCollisionContact(ca); });
        if (!live()) continue;
        Collision cb{&a->Object(), a, b, std::move(e.points), e.velocityB - e.velocityA};
        DeliverToSide(*b, [&](Behaviour& h) { h.OnCollisionContact(cb); });
    }
}

// ---- queries --------------------------------------------------------------------------------

namespace {

class NearestRay : public b2RayCastCallback {
public:
    NearestRay(uint32_t mask, bool triggers) : mask_(mask), triggers_(triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider* c = ColliderOf(f);
        if (!c || (f->IsSensor() && !triggers_)) return -1;  // -1: ignore, go on
        if (!LayerMask::Contains(mask_, c->Layer()) || !c->Object().ActiveInHierarchy()) return -1;
        hit = c;
        this->point = FromB2(point);
        this->normal = FromB2(normal);
        this->fraction = fraction;
        return fraction;  // clip the ray here: only nearer hits are reported from now on
    }
    Collider* hit = nullptr;
    Vec2 point, normal;
    float fraction = 1;

private:
    uint32_t mask_;
    bool triggers_;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, uint32_t layerMask,
                                                float maxDistance, bool includeTriggers) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0))
        return std::nullopt;
    float len = direction.Length();
    if (!(len > 0) || !Finite(len)) return std::nullopt;
    float distance = std::min(maxDistance, kUnlimitedRay);
    Vec2 dir = direction * (1.0f / len);
    Vec2 end = origin + dir * distance;
    RealisePending();
    PushNodePoses();
    ++raysCast_;
    NearestRay cb(layerMask, includeTriggers);
    world_->RayCast(&cb, ToB2(origin), ToB2(end));
    if (!cb.hit) return std::nullopt;
    return RaycastHit{cb.hit, cb.point, cb.normal, cb.fraction * distance};
}

// ---- looking ahead --------------------------------------------------------------------------

namespace {

// The shapes a look-ahead copies: fixed or scripted, solid, alive, on a layer the body meets.
class ShapesOnTheWay : public b2QueryCallback {
public:
    explicit ShapesOnTheWay(uint32_t layers) : layers_(layers) {}
    bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody()->GetType() == b2_dynamicBody || f->IsSensor()) return true;
        const Collider* c = ColliderOf(f);
        if (!c || c->Object().Destroyed() || !LayerMask::Contains(layers_, c->Layer())) return true;
        if (std::find(found.begin(), found.end(), f) == found.end()) found.push_back(f);
        return true;
    }
    std::vector<b2Fixture*> found;

private:
    uint32_t layers_;
};

b2BodyDef CopyDef(const b2Body& b) {
    b2BodyDef def;
    def.type = b.GetType();
    def.position = b.GetPosition();
    def.angle = b.GetAngle();
    def.linearVelocity = b.GetLinearVelocity();
    def.angularVelocity = b.GetAngularVelocity();
    def.linearDamping = b.GetLinearDamping();
    def.angularDamping = b.GetAngularDamping();
    def.gravityScale = b.GetGravityScale();
    def.bullet = b.IsBullet();
    def.fixedRotation = b.IsFixedRotation();
    def.allowSleep = false;
    return def;
}

void CopyFixture(const b2Fixture& f, b2Body& to) {
    b2FixtureDef fd;
    fd.shape = f.GetShape();
    fd.density = f.GetDensity();
    fd.friction = f.GetFriction();
    fd.restitution = f.GetRestitution();
    fd.restitutionThreshold = f.GetRestitutionThreshold();
    to.CreateFixture(&fd);
}

}  // namespace

std::optional<PhysicsWorld::Motion> PhysicsWorld::LookAhead(
    const Rigidbody& body, int steps, float step,
    const std::function<void(Motion&)>& beforeStep) const {
    const b2Body* from = body.body_;
    if (!from || world_->GetBodyCount() == 0 || !(step > 0) || !Finite(step)) return std::nullopt;
    steps = std::max(steps, 0);

    // What the body meets: its own shapes' layers, and the box it can reach meanwhile at its
    // speed and under its gravity.
    uint32_t layers = 0;
    b2AABB box;
    bool any = false;
    for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
        const Collider* c = ColliderOf(const_cast<b2Fixture*>(f));
        if (f->IsSensor() || !c) continue;
        if (IsValidLayer(c->Layer())) layers |= matrix_[c->Layer()];
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, from->GetTransform(), i);
            if (any) {
                box.Combine(a);
            } else {
                box = a;
                any = true;
            }
        }
    }
    const float t = step * static_cast<float>(steps);
    const b2Vec2 g = world_->GetGravity();
    const float reach = from->GetLinearVelocity().Length() * t +
                        0.5f * std::abs(from->GetGravityScale()) * g.Length() * t * t + 1.0f;
    b2World bare(g);
    b2BodyDef def = CopyDef(*from);
    b2Body* copy = bare.CreateBody(&def);
    for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) CopyFixture(*f, *copy);
    b2MassData mass;
    from->GetMassData(&mass);
    copy->SetMassData(&mass);
    if (any && layers != 0) {
        box.lowerBound -= b2Vec2{reach, reach};
        box.upperBound += b2Vec2{reach, reach};
        ShapesOnTheWay query(layers);
        world_->QueryAABB(&query, box);
        std::unordered_map<const b2Body*, b2Body*> copies;
        for (const b2Fixture* f : query.found) {
            b2Body*& to = copies[f->GetBody()];
            if (!to) {
                b2BodyDef fixed = CopyDef(*f->GetBody());
                to = bare.CreateBody(&fixed);
            }
            CopyFixture(*f, *to);
        }
    }

    auto read = [copy] {
        return Motion{FromB2(copy->GetPosition()), copy->GetAngle() * kRadToDeg,
                      FromB2(copy->GetLinearVelocity()), copy->GetAngularVelocity() * kRadToDeg};
    };
    for (int i = 0; i < steps; ++i) {
        if (beforeStep) {
            const Motion before = read();
            Motion m = before;
            beforeStep(m);
            if (m.velocity != before.velocity && Finite(m.velocity))
                copy->SetLinearVelocity(ToB2(m.velocity));
            if (m.angularVelocity != before.angularVelocity && Finite(m.angularVelocity))
                copy->SetAngularVelocity(m.angularVelocity * kDegToRad);
        }
        bare.Step(step, kVelocityIterations, kPositionIterations);
    }
    return read();
}

}  // namespace kb
