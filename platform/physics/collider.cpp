#include "platform/physics/collider.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/physics/box2d_convert.hpp"
#include "platform/physics/convex.hpp"
#include "platform/physics/physics_world.hpp"

namespace kb {

namespace {

// The convex pieces of an outline, split once for every copy of it: each piece of ground of one
// kind has the very same outline, in its own space and in its body's. The split is a function of
// the points alone, so a copy kept is the split made again. Kept for a few thousand outlines,
// after that split each time.
class SplitOutlines {
public:
    const std::vector<std::vector<Vec2>>& Of(std::span<const Vec2> outline) {
        auto it = kept_.find(outline);
        if (it != kept_.end()) return it->second;
        if (kept_.size() >= kLimit) {
            unkept_ = SplitConvex(outline);
            return unkept_;
        }
        return kept_
            .emplace(std::vector<Vec2>(outline.begin(), outline.end()), SplitConvex(outline))
            .first->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::span<const Vec2> points) const {
            size_t h = points.size();
            for (Vec2 p : points)
                for (float f : {p.x, p.y})
                    h = (h ^ std::bit_cast<uint32_t>(f)) * 0x100000001b3ull;
            return h;
        }
    };
    // Bit for bit: -0 and 0 are two outlines here, as their pieces' points would differ.
    struct Same {
        using is_transparent = void;
        bool operator()(std::span<const Vec2> a, std::span<const Vec2> b) const {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](Vec2 p, Vec2 q) {
                       return std::bit_cast<uint32_t>(p.x) == std::bit_cast<uint32_t>(q.x) &&
                              std::bit_cast<uint32_t>(p.y) == std::bit_cast<uint32_t>(q.y);
                   });
        }
    };
    static constexpr size_t kLimit = 4096;
    std::unordered_map<std::vector<Vec2>, std::vector<std::vector<Vec2>>, Hash, Same> kept_;
    std::vector<std::vector<Vec2>> unkept_;
};

// One Box2D polygon per convex piece of the points (already in body space); degenerate pieces,
// which Box2D would assert on, are dropped by SplitConvex. Its own kept splits: a caller may be
// walking the pieces of another.
void AddPolygons(std::span<const Vec2> points, std::vector<std::unique_ptr<b2Shape>>& out) {
    static_assert(kMaxPolygonVertices <= b2_maxPolygonVertices);
    thread_local SplitOutlines split;
    for (auto& piece : split.Of(points)) {
        b2Vec2 v[kMaxPolygonVertices];
        const size_t n = std::min(piece.size(), std::size(v));
        for (size_t i = 0; i < n; ++i)
            v[i] = ToB2(piece[i]);
        auto shape = std::make_unique<b2PolygonShape>();
        shape->Set(v, static_cast<int32>(n));
        out.push_back(std::move(shape));
    }
}

}  // namespace

// Goes through world space, so the node's scale ends up in the shape, as Box2D bodies have none.
// With the body at (2, 0) turned 90 degrees, world point (2, 3) becomes (3, 0).
Vec2 Collider::Frame::ToBody(Vec2 local) const {
    Vec2 world = node->TransformPoint({local.x, local.y, 0}).xy();
    return Rotate(world - bodyPos, -bodyRot);
}

// Box2D has no ellipses, so an uneven scale needs one factor. Signs are dropped because mirroring
// must not make a radius negative: (2, -3) gives 3.
float Collider::Frame::Scale() const {
    Vec3 s = node->LossyScale();
    return std::max(std::fabs(s.x), std::fabs(s.y));
}

Collider::~Collider() {
    if (following_) GetNode().RemoveFollower(*this);
    if (world_) world_->Unregister(*this);
}

// Without a PhysicsWorld service world_ stays null, and the collider only stores its settings.
void Collider::OnAttached() {
    world_ = GetHost().FindService<PhysicsWorld>();
    if (world_) world_->Register(*this);
}

int Collider::Layer() const {
    return Object().Layer();
}

// An own body is just switched on or off and keeps its fixtures. Shapes on the Rigidbody's own
// object also stay when deactivated, which is why activation queues only what is not realised.
void Collider::OnActiveChanged(bool active) {
    if (!world_) return;
    if (ownBody_) {
        ownBody_->SetEnabled(active);
        return;
    }
    if (!active) {
        // A shape on a child object leaves its parent's body while the child is inactive.
        if (rigidbody_ && &rigidbody_->Object() != &Object()) Unrealise();
        return;
    }
    if (!realised_) world_->Queue(*this);
}

void Collider::Realise() {
    // Cleared ahead of the early returns, so a collider that is turned down is not left marked as
    // pending.
    pending_ = false;
    if (realised_ || !world_ || Object().Destroyed()) return;
    Rigidbody* rb = nullptr;
    for (Node* n = &GetNode(); n && !rb; n = n->Parent())
        rb = n->Object().Get<Rigidbody>();
    // The search is not resumed higher up: if the nearest Rigidbody has no world, the collider
    // gets a static body of its own.
    if (rb && !rb->world_) rb = nullptr;
    // Inactive shapes of a child stay out until the child is active again (OnActiveChanged).
    if (rb && &rb->Object() != &Object() && !Object().ActiveInHierarchy()) return;

    b2Body* body = nullptr;
    Frame frame{&GetNode(), {}, 0};
    if (rb) {
        // Made on demand, so a collider may be realised before its Rigidbody has a body.
        if (!rb->body_) world_->CreateBody(*rb);
        body = rb->body_;
        frame.bodyPos = rb->GetNode().Position().xy();
        frame.bodyRot = rb->GetNode().Rotation();
    } else {
        frame.bodyPos = GetNode().Position().xy();
        frame.bodyRot = GetNode().Rotation();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(frame.bodyPos);
        def.angle = frame.bodyRot * kDegToRad;
        // An inactive object still gets its body, disabled, and OnActiveChanged enables it later.
        def.enabled = Object().ActiveInHierarchy();
        body = world_->World().CreateBody(&def);
        ownBody_ = body;
        syncedNodePos_ = frame.bodyPos;
        syncedNodeRot_ = frame.bodyRot;
        following_ = true;
        GetNode().AddFollower(*this);
    }
    if (!body) return;

    std::vector<std::unique_ptr<b2Shape>> shapes;
    MakeShapes(frame, shapes);
    // CreateFixture clones the shape, so the local shapes can be freed on return.
    for (auto& shape : shapes) {
        b2FixtureDef def;
        def.shape = shape.get();
        def.density = density_;
        def.friction = friction_;
        def.restitution = bounciness_;
        def.isSensor = isTrigger_;
        // Fixtures hold this address, so the collider must stay at it while they exist.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fixtures_.push_back(body->CreateFixture(&def));
    }
    rigidbody_ = rb;
    realised_ = true;
    // Last, because Box2D recomputes the body's mass as fixtures with density are added.
    if (rb) rb->ApplyMass();
}

// Only notes the move and leaves the body where it is. A collider on a Rigidbody has no own body
// and ignores the call.
void Collider::OnPoseMoved() {
    if (world_ && ownBody_) world_->NoteMoved(*this);
}

// Safe to reach with no body at all: then only the pointers are reset. Box2D frees the fixtures in
// either branch, so fixtures_ must be emptied before anything loops over it again.
void Collider::Unrealise() {
    if (ownBody_) {
        following_ = false;
        GetNode().RemoveFollower(*this);
        world_->ForgetMoved(*this);
        world_->World().DestroyBody(ownBody_);  // takes its fixtures with it
    } else if (rigidbody_ && rigidbody_->body_) {
        for (b2Fixture* f : fixtures_)
            rigidbody_->body_->DestroyFixture(f);
        rigidbody_->ApplyMass();
    }
    ownBody_ = nullptr;
    fixtures_.clear();
    rigidbody_ = nullptr;
    realised_ = false;
}

// An unrealised collider needs nothing, since Realise reads the current settings. Several geometry
// setters in a row therefore cost one rebuild: the first drops the fixtures and the others return
// here.
void Collider::Rebuild() {
    if (!world_ || !realised_) return;
    Unrealise();
    world_->Queue(*this);
}

void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    for (b2Fixture* f : fixtures_)
        f->SetSensor(trigger);
}

// Non-finite input keeps the old value and negative input becomes 0. Contacts that already exist
// keep the friction they were created with.
void Collider::SetFriction(float friction) {
    if (!Finite(friction)) return;
    friction_ = std::max(0.0f, friction);
    for (b2Fixture* f : fixtures_)
        f->SetFriction(friction_);
}

void Collider::SetBounciness(float bounciness) {
    if (!Finite(bounciness)) return;
    bounciness_ = std::max(0.0f, bounciness);
    for (b2Fixture* f : fixtures_)
        f->SetRestitution(bounciness_);
}

// Box2D does not update a body's mass when a fixture's density changes, hence ResetMassData;
// ApplyMass must follow it because the reset overwrites the body's mass. A static own body needs
// neither.
void Collider::SetDensity(float density) {
    if (!Finite(density)) return;
    density_ = std::max(0.0f, density);
    for (b2Fixture* f : fixtures_)
        f->SetDensity(density_);
    if (!fixtures_.empty() && rigidbody_ && rigidbody_->body_) {
        rigidbody_->body_->ResetMassData();
        rigidbody_->ApplyMass();
    }
}

// ---- shapes ---------------------------------------------------------------------------------

void BoxCollider::SetSize(Vec2 size) {
    size_ = size;
    Rebuild();
}
void BoxCollider::SetOffset(Vec2 offset) {
    offset_ = offset;
    Rebuild();
}
void BoxCollider::SetAngle(float deg) {
    angle_ = deg;
    Rebuild();
}

// The box turns about its own centre before the offset is added: size (2, 1), angle 90 and offset
// (3, 0) move corner (1, -0.5) to (3.5, 1). Node scale comes after that and can skew the box, so
// it is built as a polygon. A zero side leaves no shape.
void BoxCollider::MakeShapes(const Frame& frame, std::vector<std::unique_ptr<b2Shape>>& out) const {
    if (!Finite(size_) || !Finite(offset_) || !Finite(angle_)) return;
    Vec2 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (Vec2& c : corners)
        c = frame.ToBody(offset_ + Rotate(c, angle_));
    AddPolygons(corners, out);
}

void CircleCollider::SetRadius(float radius) {
    radius_ = radius;
    Rebuild();
}
void CircleCollider::SetOffset(Vec2 offset) {
    offset_ = offset;
    Rebuild();
}

void CircleCollider::MakeShapes(const Frame& frame,
                                std::vector<std::unique_ptr<b2Shape>>& out) const {
    // Checked after scaling, so a zero or non-finite scale also yields no shape. Radius 0.5 under
    // scale (2, -3) gives 1.5.
    float r = radius_ * frame.Scale();
    if (!Finite(r) || !Finite(offset_) || r <= 0) return;
    auto shape = std::make_unique<b2CircleShape>();
    shape->m_p = ToB2(frame.ToBody(offset_));
    shape->m_radius = r;
    out.push_back(std::move(shape));
}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    Rebuild();
}
void PolygonCollider::SetOffset(Vec2 offset) {
    offset_ = offset;
    Rebuild();
}

void PolygonCollider::MakeShapes(const Frame& frame,
                                 std::vector<std::unique_ptr<b2Shape>>& out) const {
    if (!Finite(offset_)) return;
    // Room kept from one realised outline to the next (nothing here realises another).
    thread_local std::vector<Vec2> local;
    local.clear();
    for (Vec2 p : points_)
        local.push_back(p + offset_);
    // Split in the node's own space (where the outline was drawn), then map every piece: the map
    // is affine, so pieces stay convex; mirrored scales only flip their winding.
    thread_local SplitOutlines split;
    Vec2 mapped[kMaxPolygonVertices];
    for (const auto& piece : split.Of(local)) {
        const size_t n = std::min(piece.size(), std::size(mapped));
        for (size_t i = 0; i < n; ++i)
            mapped[i] = frame.ToBody(piece[i]);
        AddPolygons(std::span<const Vec2>(mapped, n), out);
    }
}

void EdgeCollider::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    Rebuild();
}
void EdgeCollider::SetOffset(Vec2 offset) {
    offset_ = offset;
    Rebuild();
}

void EdgeCollider::MakeShapes(const Frame& frame,
                              std::vector<std::unique_ptr<b2Shape>>& out) const {
    if (!Finite(offset_)) return;
    // Separate two-sided segments: Box2D's chain shape is one-sided, and the ground must hold a
    // gun that comes from either side.
    std::vector<Vec2> pts;
    for (Vec2 p : points_) {
        // One non-finite point discards the whole chain; nothing has been added to out yet.
        if (!Finite(p)) return;
        Vec2 q = frame.ToBody(p + offset_);
        // Measured in body space against the last point kept, so scale counts. Unscaled, (0, 0),
        // (0.001, 0), (1, 0) becomes one segment from (0, 0) to (1, 0).
        if (pts.empty() || (q - pts.back()).Length() > b2_linearSlop) pts.push_back(q);
    }
    // Writing i + 1 on the left avoids wrapping below zero when pts is empty. The last point is
    // not joined to the first.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        auto shape = std::make_unique<b2EdgeShape>();
        shape->SetTwoSided(ToB2(pts[i]), ToB2(pts[i + 1]));
        out.push_back(std::move(shape));
    }
}

}  // namespace kb
