/*
 * Gives a behaviour its named operations and passes its other requests on to the one Host.
 * Operations live in a table of the behaviour itself, while delayed calls and routines are kept by
 * the host. The awaiters at the end only record in the promise what a routine waits for, then
 * suspend it.
 */
#include "platform/host/behaviour.hpp"

#include "platform/host/host.hpp"

namespace kb {

Behaviour::~Behaviour() = default;

void Behaviour::Operation(std::string name, std::function<void()> fn) {
    // Registering a name again replaces its earlier function.
    operations_[std::move(name)] = std::move(fn);
}

bool Behaviour::HasOperation(const std::string& name) const {
    return operations_.count(name) != 0;
}

bool Behaviour::Call(const std::string& name) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    // Copy: the operation may replace itself in the table.
    auto fn = it->second;
    fn();
    return true;
}

void Behaviour::CallLater(std::string name, float seconds) {
    Host& h = GetHost();
    // The due time is absolute: 0.5 seconds asked for at 12.0 stores 12.5. Asking twice queues two
    // entries.
    h.delayed_.push_back({Ref<Behaviour>(this), std::move(name), h.Time() + seconds});
}

void Behaviour::CancelCallLater(const std::string& name) {
    // Clears the owner of every matching entry but erases none, so the list keeps its size and
    // order.
    for (auto& d : GetHost().delayed_)
        if (d.owner.Get() == this && d.name == name) d.owner.Reset();
}

void Behaviour::StartRoutine(std::string name, Routine routine) {
    GetHost().StartRoutine(*this, std::move(name), std::move(routine));
}

void Behaviour::StopRoutine(const std::string& name) {
    // A null name, as StopAllRoutines passes, stands for all routines of this behaviour.
    GetHost().StopRoutines(this, &name);
}
void Behaviour::StopAllRoutines() {
    GetHost().StopRoutines(this, nullptr);
}
bool Behaviour::IsRoutineRunning(const std::string& name) const {
    return GetHost().IsRoutineRunning(*this, name);
}

double Behaviour::Time() const {
    return GetHost().Time();
}
float Behaviour::DeltaTime() const {
    return GetHost().DeltaTime();
}
float Behaviour::FixedDeltaTime() const {
    return GetHost().FixedDeltaTime();
}
Random& Behaviour::Rand() const {
    return GetHost().Rand();
}
GameObject* Behaviour::Find(std::string_view name) const {
    return GetHost().Find(name);
}
GameObject* Behaviour::FindWithTag(std::string_view tag) const {
    return GetHost().FindWithTag(tag);
}
GameObject& Behaviour::Spawn(const Template& t, Vec3 position, float rotation, Node* parent) const {
    return GetHost().Spawn(t, position, rotation, parent);
}
void Behaviour::Destroy(GameObject& object) const {
    GetHost().Destroy(object);
}

// ---- routine awaiters -------------------------------------------------------------------------

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    return {};
}

// Even a wait of 0 seconds suspends the routine.
std::suspend_always Routine::promise_type::await_transform(Seconds s) {
    wait = Wait::Time;
    // Without a host the clock counts as 0.
    until = (host ? host->Time() : 0.0) + static_cast<double>(s.value);
    return {};
}

}  // namespace kb
