/*
 * Keeps the tree of nodes with their poses, and the objects that own the nodes and their
 * components. A pose is stored relative to the parent; the world pose is composed from it on
 * demand and cached, so a change has to mark the node and its subtree and tell the followers.
 * Setters first note the pose a node had before the logic frame moved it, which the drawn pose
 * later blends from. Activity runs down the same tree: an object is active only when its own flag
 * and its parent's state both allow it.
 */
#include "platform/host/object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/host/behaviour.hpp"
#include "platform/host/host.hpp"

namespace kb {

// ---- Node -----------------------------------------------------------------------------------

const std::shared_ptr<char>& Node::LifeToken() const {
    return owner_->LifeToken();
}

// Undoes the pose in reverse order: offset, then rotation, then scale. With the node at (10, 0),
// turned by 90 and scaled by 2, the world point (10, 4) has the offset (0, 4), turns back to (4,
// 0) and ends as (2, 0).
Vec3 Node::InverseTransformPoint(Vec3 world) const {
    const Pose& w = World();
    Vec3 s = w.scale;
    Vec3 p = w.position;
    Vec2 r = Rotate({world.x - p.x, world.y - p.y}, -w.rotation);
    // An axis scaled to 0 has no inverse; it yields 0 so that no infinity or NaN gets into a local
    // position.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(r.x, s.x), div(r.y, s.y), div(world.z - p.z, s.z)};
}

void Node::ComposeWorld() const {
    // Parent first, as the walk up the chain composed it.
    world_ = parent_ ? parent_->World().Then(LocalPose()) : LocalPose();
    worldValid_ = true;
}

void Node::MarkWorldChanged() {
    // Cleared before the followers are called, so that one reading the pose from its callback does
    // not get the old one.
    worldValid_ = false;
    for (Follower* f : followers_)
        f->OnPoseMoved();
    for (Node* c : children_)
        c->WorldChanged();
}

// Adding a follower twice has no effect. A new one is called at once, since it has missed every
// earlier move.
void Node::AddFollower(Follower& f) {
    if (std::find(followers_.begin(), followers_.end(), &f) != followers_.end()) return;
    followers_.push_back(&f);
    f.OnPoseMoved();
}

// The list holds plain pointers, so a follower must be removed before it dies, and not from within
// OnPoseMoved, while MarkWorldChanged walks the list.
void Node::RemoveFollower(Follower& f) {
    followers_.erase(std::remove(followers_.begin(), followers_.end(), &f), followers_.end());
}

void Node::SetPosition(Vec3 world) {
    // Must precede the write: it records the local pose as it still stands.
    BeforeChange();
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    WorldChanged();
}

void Node::SetRotation(float worldDeg) {
    BeforeChange();
    localRotation_ = parent_ ? worldDeg - parent_->Rotation() : worldDeg;
    WorldChanged();
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsDescendantOf(*this)) return;  // would make a cycle
    // Read before the links change; afterwards the same local values would give another world
    // pose.
    Vec3 worldPos = Position();
    float worldRot = Rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    WorldChanged();
    // Only position and rotation are restored; the local scale stays, so the world scale follows
    // the new parent. Without keepWorld the local values are simply read in the new parent's
    // frame.
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // Local values in another frame: nothing to draw between.
    motion_.reset();
    owner_->RefreshActive(parent_ ? parent_->owner_->activeInHierarchy_ : true);
}

void Node::BeforeChange() {
    Host& host = owner_->GetHost();
    if (!host.InLogicFrame() || !host.PicturesBetweenFrames()) return;
    const uint64_t frame = host.FrameCount();
    // Made during this frame (a spawn from a contact): it has no earlier pose to come from.
    if (owner_->createdInFrame_ == frame) return;
    if (!motion_) motion_ = std::make_unique<Motion>();
    // Only the first change in a frame records the start: moved from 0 to 1 and then to 3, a node
    // is still drawn coming from 0. It also enters the host's list once per frame.
    if (motion_->frame == frame) return;
    motion_->from = LocalPose();
    motion_->frame = frame;
    host.NoteMovedInFrame(*this);
}

Pose Node::DrawnLocalPose() const {
    Pose now = LocalPose();
    if (!motion_) return now;
    const Host& host = owner_->GetHost();
    const Motion& m = *motion_;
    // Not moved by the last logic frame, or moved since (between frames, or by a scene load at
    // the frame's end): as it is.
    if (m.frame != host.FrameCount() || host.InLogicFrame()) return now;
    if (!(now.position == m.to.position) || now.rotation != m.to.rotation ||
        !(now.scale == m.to.scale))
        return now;
    const float t = host.DrawFraction();
    if (t >= 1) return now;  // the very floats of the newest frame
    auto lerp = [t](Vec3 a, Vec3 b) { return a + (b - a) * t; };
    // The short way round, whatever the angles' turns.
    float turn = std::remainder(m.to.rotation - m.from.rotation, 360.0f);
    // From 350 to 10 degrees the turn is +20, not -340; at t = 0.25 this gives 10 - 20 * 0.75 =
    // -5, the same angle as 355.
    return {lerp(m.from.position, m.to.position), m.to.rotation - turn * (1 - t),
            lerp(m.from.scale, m.to.scale)};
}

// Blends each ancestor's local pose too, so a child that did not move itself still glides with its
// parent. Nothing is cached: each call walks up to the root.
Pose Node::DrawnPose() const {
    Pose local = DrawnLocalPose();
    return parent_ ? parent_->DrawnPose().Then(local) : local;
}

Node* Node::FindChild(std::string_view name) const {
    for (Node* c : children_)
        if (c->owner_->Name() == name) return c;
    return nullptr;
}

bool Node::IsDescendantOf(const Node& other) const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

// ---- Component ------------------------------------------------------------------------------

Node& Component::GetNode() const {
    return object_->GetNode();
}
Host& Component::GetHost() const {
    return object_->GetHost();
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Host& host, std::string name)
    : host_(&host), name_(std::move(name)), node_(*this) {}

GameObject::~GameObject() {
    // Components go in reverse order of attachment, while the object is still whole; the
    // services hear of each before it goes (the renderer's lists).
    while (!components_.empty()) {
        host_->OnComponentDestroyed(*components_.back());
        components_.pop_back();
        // Lookups remembered so far may point at the component just destroyed.
        found_.clear();
    }
    if (node_.parent_) {
        auto& sib = node_.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &node_), sib.end());
    }
    // Children outlive the parent as roots, their local values now read as world values.
    for (Node* c : node_.children_) {
        c->parent_ = nullptr;
        c->WorldChanged();
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Node* p = node_.parent_;
    RefreshActive(p ? p->owner_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend only on this combined state, so when it stays the same the walk can stop
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!now) host_->OnDeactivated(*this);
    // By index, because a callback may attach a component and make the vector reallocate.
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i]->OnActiveChanged(now);
    // Reached on every activation, not just the first, so CreateBehaviours has to cope with
    // behaviours it has already handled.
    if (now && built_ && !destroyed_) host_->CreateBehaviours(*this);
    // Copy: a callback above may re-parent.
    std::vector<Node*> children = node_.children_;
    for (Node* c : children)
        c->owner_->RefreshActive(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    found_.clear();
    ref.OnAttached();
    host_->OnComponentAdded(*this, ref);
}

// Calls every behaviour that has the operation, in order of attachment and whether or not the
// object is active; returns false when none has it.
bool GameObject::SendOperation(const std::string& name) {
    bool any = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = ComponentAs<Behaviour>(components_[i].get());
        if (b && b->HasOperation(name)) {
            b->Call(name);
            any = true;
        }
    }
    return any;
}

void detail::CastTable::Add(const std::type_info* type, std::ptrdiff_t offset) {
    // Kept at most half full, so that a search soon meets an empty slot.
    if ((used_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        // Re-adding the old entries counts them again. The size stays a power of two (64, then
        // doubled), which the wrap-around mask in the search below relies on.
        used_ = 0;
        for (const Slot& s : old)
            if (s.type) Add(s.type, s.offset);
    }
    size_t i = Hash(type);
    while (slots_[i].type && slots_[i].type != type)
        i = (i + 1) & (slots_.size() - 1);
    if (!slots_[i].type) ++used_;
    // A type already in the table keeps its slot and gets the new offset.
    slots_[i] = {type, offset};
}

}  // namespace kb
