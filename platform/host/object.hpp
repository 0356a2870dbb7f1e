// Scene objects, their nodes (transform hierarchy) and components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/host/math.hpp"
#include "platform/host/ref.hpp"

namespace kb {

class Host;
class GameObject;

// A world pose: position, rotation (degrees) and scale, composed parent first as in Node.
struct Pose {
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};

    // This pose applied to a point in its own frame.
    Vec3 Apply(Vec3 local) const {
        Vec2 r = Rotate({local.x * scale.x, local.y * scale.y}, rotation);
        return {position.x + r.x, position.y + r.y, position.z + local.z * scale.z};
    }
    // The pose of a child whose local pose is `local`.
    Pose Then(const Pose& local) const {
        return {Apply(local.position),
                rotation + local.rotation,
                {scale.x * local.scale.x, scale.y * local.scale.y, scale.z * local.scale.z}};
    }
};

// Position, rotation (degrees about z) and scale of an object, relative to its parent.
// World values compose parent first: world = parent ∘ local.
class Node {
public:
    // Something kept at this node's world pose outside the scene (a physics body). It is told
    // when that pose may have changed since it last read it, so that it syncs only what moved
    // instead of reading every node on every step.
    class Follower {
    public:
        virtual void OnPoseMoved() = 0;

    protected:
        ~Follower() = default;
    };

    explicit Node(GameObject& owner) : owner_(&owner) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    GameObject& Object() const { return *owner_; }
    const std::shared_ptr<char>& LifeToken() const;

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        BeforeChange();
        localPosition_ = p;
        WorldChanged();
    }
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float deg) {
        BeforeChange();
        localRotation_ = deg;
        WorldChanged();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        BeforeChange();
        localScale_ = s;
        WorldChanged();
    }

    // World values are composed once and kept until this node or an ancestor changes: a read
    // costs nothing however deep the node sits, and gives the very floats a walk up the parents
    // would.
    Vec3 Position() const { return World().position; }
    void SetPosition(Vec3 world);
    float Rotation() const { return World().rotation; }
    void SetRotation(float worldDeg);
    // Product of the scales up the hierarchy (exact for the axis-aligned scales we use).
    Vec3 LossyScale() const { return World().scale; }
    // The whole world pose.
    const Pose& World() const {
        if (!worldValid_) ComposeWorld();
        return world_;
    }

    Vec3 TransformPoint(Vec3 local) const { return World().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec2 TransformDirection(Vec2 local) const { return Rotate(local, Rotation()); }

    // ---- the pose that is drawn --------------------------------------------------------------
    // The game runs in fixed logic frames and the display at its own rate. What the last logic
    // frame moved (a body, or a node set in a physics tick, a frame tick or a routine) is drawn
    // between its pose before and after that frame, by the host's draw fraction: it advances on
    // every displayed frame instead of standing still on some and jumping on others. A node made
    // or re-parented in that frame, moved between frames (by a test, a load at start) or snapped
    // is drawn where it is. Inside a logic frame these are the node's own poses: game logic and
    // what it records see the simulation, never a picture of it.
    Pose LocalPose() const { return {localPosition_, localRotation_, localScale_}; }
    Pose DrawnLocalPose() const;
    Pose DrawnPose() const;
    // A jump, not a motion: drawn where it is now, from this change on (a teleport).
    void Snap() { motion_.reset(); }

    Node* Parent() const { return parent_; }
    // Re-parents this node. With keepWorld the world position and rotation stay where they are.
    void SetParent(Node* parent, bool keepWorld = true);
    const std::vector<Node*>& Children() const { return children_; }
    // Direct child by object name, or nullptr.
    Node* FindChild(std::string_view name) const;
    bool IsDescendantOf(const Node& other) const;

    // A follower hears of every change of this node's world pose (its own, or an ancestor's)
    // from now until it is removed; it is told once at once, as it has never read the pose.
    void AddFollower(Follower& f);
    void RemoveFollower(Follower& f);

private:
    friend class Host;
    friend class GameObject;

    // The local pose before and after the logic frame `frame` that moved this node.
    struct Motion {
        Pose from, to;
        uint64_t frame = 0;
    };
    // Called before every change of the local pose: inside a logic frame, the first change of
    // that frame keeps the pose it starts from.
    void BeforeChange();
    // The world pose of this node and of everything under it is no longer the one kept. Stops at
    // a node already marked: everything under a marked node is marked, and its followers told.
    void WorldChanged() {
        if (worldValid_) MarkWorldChanged();
    }
    void MarkWorldChanged();
    void ComposeWorld() const;

    GameObject* owner_;
    Node* parent_ = nullptr;
    std::unique_ptr<Motion> motion_;  // only for nodes that a logic frame has moved
    std::vector<Node*> children_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Pose world_;
    mutable bool worldValid_ = false;
    std::vector<Follower*> followers_;
};

// A component belongs to exactly one object, which owns it.
class Component : public Tracked {
public:
    ~Component() override = default;

    GameObject& Object() const { return *object_; }
    Node& GetNode() const;
    Host& GetHost() const;

    // Called when the object's active-in-hierarchy state changes (after it was attached).
    virtual void OnActiveChanged(bool /*active*/) {}
    // Called once, right after the component was attached to its object.
    virtual void OnAttached() {}

private:
    friend class GameObject;
    GameObject* object_ = nullptr;
};

class Behaviour;

namespace detail {

// Where a T sits inside components of each concrete type, as a cast found it: with no virtual
// bases that place is the same for every component of one type. A small open hash keyed by the
// type's identity.
class CastTable {
public:
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;  // not a T
    const std::ptrdiff_t* Find(const std::type_info* type) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = Hash(type);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].type == type) return &slots_[i].offset;
            if (!slots_[i].type) return nullptr;
        }
    }
    void Add(const std::type_info* type, std::ptrdiff_t offset);

private:
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNone;
    };
    size_t Hash(const std::type_info* type) const {
        return (reinterpret_cast<uintptr_t>(type) >> 4) & (slots_.size() - 1);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace detail

// dynamic_cast<T*>(c), with the answer remembered for each concrete type of component: the loop's
// walks ask it of every component they meet, and a cast that fails, or goes across from one base
// to another, walks the type's bases comparing their names. T may be const.
template <class T>
T* ComponentAs(Component* c) {
    using U = std::remove_const_t<T>;
    if constexpr (std::is_base_of_v<U, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        thread_local detail::CastTable table;
        const std::type_info* type = &typeid(*c);
        char* at = reinterpret_cast<char*>(c);
        if (const std::ptrdiff_t* offset = table.Find(type))
            return *offset == detail::CastTable::kNone ? nullptr
                                                       : reinterpret_cast<U*>(at + *offset);
        U* t = dynamic_cast<U*>(c);
        table.Add(type, t ? reinterpret_cast<char*>(t) - at : detail::CastTable::kNone);
        return t;
    }
}

class GameObject : public Tracked {
public:
    GameObject(Host& host, std::string name);
    ~GameObject() override;

    Host& GetHost() const { return *host_; }
    Node& GetNode() { return node_; }
    const Node& GetNode() const { return node_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    int Layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
    void SetActive(bool active);
    bool Destroyed() const { return destroyed_; }
    uint64_t CreationIndex() const { return creationIndex_; }

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // The first component of type T, or nullptr. Answers are remembered per type until a
    // component is attached or removed: the game asks the same objects for the same components
    // every step.
    template <class T>
    T* Get() const {
        const std::type_info* want = &typeid(T);
        for (const Found& f : found_)
            if (f.type == want) return static_cast<T*>(f.component);
        T* t = nullptr;
        for (auto& c : components_)
            if ((t = ComponentAs<T>(c.get()))) break;
        found_.push_back({want, t});
        return t;
    }
    // First component of type T on this object or any descendant (depth first).
    template <class T>
    T* GetInChildren(bool includeInactive = true) const;
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls the named operation on every behaviour of this object that registered it
    // (animation events and button bindings come through here). Returns whether any did.
    bool SendOperation(const std::string& name);

private:
    friend class Host;
    friend class Node;
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);

    Host* host_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool built_ = false;  // OnCreate may run (the builder finished)
    bool keptAcrossLoads_ = false;
    uint64_t creationIndex_ = 0;
    uint64_t createdInFrame_ = 0;  // the host's logic frame count when this object was made
    Node node_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Found {
        const std::type_info* type;
        void* component;  // a T* for the T of `type`, or nullptr
    };
    mutable std::vector<Found> found_;  // emptied whenever components_ changes
};

template <class T>
T* GameObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = Get<T>()) return t;
    for (Node* child : node_.Children())
        if (T* t = child->Object().template GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// A template builds an object tree into a fresh root object (the prototype pattern: every
// spawned box, flash or gun is built by the same function).
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace kb
