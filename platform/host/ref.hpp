// Weak handles to scene objects and components.
//
// A reference kept across frames (a field set in the scene, a singleton's `instance`) must read as
// empty once its object is destroyed. Every tracked thing owns a life token; a Ref watches it.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace kb {

class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;

    // Made when a Ref first watches: most objects and components (a ground piece's colliders,
    // a menu's labels) never have one, and are built and destroyed by the thousand.
    const std::shared_ptr<char>& LifeToken() const {
        if (!life_) life_ = std::make_shared<char>(0);
        return life_;
    }

private:
    mutable std::shared_ptr<char> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->LifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.Get()) {
        if (ptr_) life_ = ptr_->LifeToken();
    }

    // The object, or nullptr once it has been destroyed (or was never set).
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace kb
