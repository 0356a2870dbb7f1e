// Behaviours: the components that the host calls at fixed moments of its loop.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/object.hpp"
#include "platform/host/routine.hpp"

namespace kb {

class Collider;
struct Collision;
class Random;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // ---- callbacks of the host loop -------------------------------------------------------
    // Once, when the object is first active after its builder finished: after the whole scene
    // was built, in creation order, or inside the Spawn that built it. A Spawn made here runs its
    // own subtree's OnCreate before it returns; the rest of the outer build follows this one.
    virtual void OnCreate() {}
    // Once, at the start of the first frame after creation, when active and enabled.
    virtual void OnFirstFrame() {}
    // Once per displayed frame. (The empty tick of a behaviour that has none marks it, and the
    // host calls it no more: most behaviours tick one way or not at all, and the loop walks them
    // all several times a frame.)
    virtual void FrameTick() { framesTick_ = false; }
    // Once per fixed physics step, before the step.
    virtual void PhysicsTick() { physicsTicks_ = false; }
    // This object's collider entered a trigger, or a trigger of this object was entered.
    virtual void OnTriggerContact(Collider& /*other*/) {}
    // This object's collider started touching a solid collider.
    virtual void OnCollisionContact(const Collision& /*contact*/) {}

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    // Active, enabled, not destroyed: ticks run.
    bool Running() const { return enabled_ && Object().ActiveInHierarchy(); }

    // ---- named operations -----------------------------------------------------------------
    // One table serves delayed calls, button bindings and animation events.
    void Operation(std::string name, std::function<void()> fn);
    bool HasOperation(const std::string& name) const;
    // Calls a registered operation; returns false (and does nothing) for an unknown name.
    bool Call(const std::string& name);

    // Calls the named operation after `seconds` of game time; cancelled if the object is
    // destroyed first.
    void CallLater(std::string name, float seconds);
    void CancelCallLater(const std::string& name);

    // ---- timed routines -------------------------------------------------------------------
    // Starts a routine; its first step runs inside this call. Stopped by name, or when the object
    // is deactivated or destroyed.
    void StartRoutine(std::string name, Routine routine);
    void StartRoutine(Routine routine) { StartRoutine({}, std::move(routine)); }
    void StopRoutine(const std::string& name);
    void StopAllRoutines();
    bool IsRoutineRunning(const std::string& name) const;

    // ---- conveniences ---------------------------------------------------------------------
    double Time() const;
    float DeltaTime() const;
    float FixedDeltaTime() const;
    Random& Rand() const;
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    GameObject& Spawn(const Template& t, Vec3 position, float rotation,
                      Node* parent = nullptr) const;
    void Destroy(GameObject& object) const;

private:
    friend class Host;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool framesTick_ = true;    // false once the empty FrameTick ran: there is none
    bool physicsTicks_ = true;  // false once the empty PhysicsTick ran: there is none
    std::unordered_map<std::string, std::function<void()>> operations_;
};

}  // namespace kb
