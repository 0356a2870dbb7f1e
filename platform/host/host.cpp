#include "platform/host/host.hpp"

#include <algorithm>
#include <chrono>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kb {

namespace {
// Game time is a sum of frame times; allow for the rounding of that sum when a wait is due.
constexpr double kTimeSlack = 1e-7;

double WallSeconds() {
#ifdef __EMSCRIPTEN__
    // The page's own clock, without the C library's conversion to a timespec and back (the frame
    // stats read it several times a logic frame).
    return emscripten_get_now() / 1000.0;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}
}  // namespace

template <class F>
void Host::Timed(FramePhase phase, F&& f) {
    // "Other" is what the named phases leave of the frame, worked out when it closes: most
    // services are in it, and timing each of them would only add clock reads to every frame.
    if (!measure_ || phase == FramePhase::Other) {
        f();
        return;
    }
    const double start = WallSeconds();
    f();
    phaseTime_[static_cast<int>(phase)] += WallSeconds() - start;
}

template <class F>
void Host::ForServices(HostService::Hook hook, bool timed, F&& call) {
    // By index: a service may be added while they run (one made on first use).
    std::vector<HostService*>& list = hooked_[hook];
    const uint8_t bit = static_cast<uint8_t>(1u << hook);
    ++hookWalks_[hook];
    for (size_t i = 0; i < list.size(); ++i) {
        HostService& s = *list[i];
        if (s.IsIdle(hook)) continue;  // found empty by a walk still under way
        if (timed && measure_)
            Timed(s.Phase(), [&] { call(s); });
        else
            call(s);
        if (s.IsIdle(hook)) hooksToPrune_ |= bit;
    }
    if (--hookWalks_[hook] == 0 && (hooksToPrune_ & bit)) {
        hooksToPrune_ &= static_cast<uint8_t>(~bit);
        std::erase_if(list, [hook](const HostService* s) { return s->IsIdle(hook); });
    }
}

Host::Host(HostConfig config) : config_(config), random_(config.seed) {
    clock_.fixedStep = config.physicsStep;
    clock_.time = config.startTime;
}

Host::~Host() {
    tearingDown_ = true;
    routines_.clear();
    delayed_.clear();
    // Objects go before the services they may unregister from (bodies from the physics world).
    behaviours_.clear();
    unstarted_.clear();
    frameTickers_.clear();
    physicsTickers_.clear();
    while (!objects_.empty())
        objects_.pop_back();
    for (auto& list : hooked_)
        list.clear();
    services_.clear();
}

// ---- the frame ------------------------------------------------------------------------------

void Host::OpenFrameStats() {
    if (statsOpen_) return;
    statsOpen_ = true;
    statsStart_ = measure_ ? WallSeconds() : 0;
    phaseTime_.fill(0);
}

void Host::RunLogicFrame(float dt) {
    BusyScope busy(*this);
    OpenFrameStats();
    inLogic_ = true;
    if (dt < 0 || paused_) dt = 0;
    ++clock_.frame;
    clock_.deltaTime = dt;
    clock_.time += dt;

    ForServices(HostService::kBeginFrame, true, [&](HostService& s) { s.BeginFrame(*this); });
    ForServices(HostService::kDecideInput, true, [&](HostService& s) { s.DecideInput(*this); });

    Timed(FramePhase::Behaviours, [&] {
        FlushCreation(pendingCreation_);
        RunFirstFrames();
    });

    accumulator_ += std::min(dt, config_.maxFrameTime);
    const float step = clock_.fixedStep;
    while (accumulator_ + 1e-6f >= step) {
        accumulator_ -= step;
        RunPhysicsStep(step);
    }
    if (accumulator_ < 0) accumulator_ = 0;

    Timed(FramePhase::Behaviours, [&] {
        TickAll<false>(frameTickers_);
        RunRoutines();
        RunDelayedCalls();
    });

    // What this frame moved is drawn from where it was towards where it is now. Noted before
    // anything is destroyed, so that the list holds only nodes that still exist.
    for (Node* node : movedInFrame_)
        if (node->motion_) node->motion_->to = node->LocalPose();
    movedInFrame_.clear();

    DestroyPending();
    if (!requestedScene_.empty()) {
        std::string name = std::exchange(requestedScene_, {});
        LoadNow(name);
    }
    ForServices(HostService::kEndLogicFrame, true, [&](HostService& s) { s.EndLogicFrame(*this); });
    input_.BeginFrame();
    inLogic_ = false;
}

void Host::DrawFrame(float fraction) {
    BusyScope busy(*this);
    OpenFrameStats();
    const double pictureStart = measure_ ? WallSeconds() : 0;
    drawFraction_ = picturesBetween_ ? std::clamp(fraction, 0.0f, 1.0f) : 1.0f;
    ForServices(HostService::kDraw, true, [&](HostService& s) { s.Draw(*this); });
    statsOpen_ = false;
    if (measure_) {
        const double end = WallSeconds();
        lastPicture_ = end - pictureStart;
        const double total = end - statsStart_;
        // Whatever the four named phases did not take is "other": the remaining services,
        // destroying, loading a scene, the loop itself.
        double named = 0;
        for (int i = 0; i < kFramePhases; ++i)
            if (i != static_cast<int>(FramePhase::Other)) named += phaseTime_[i];
        phaseTime_[static_cast<int>(FramePhase::Other)] = std::max(0.0, total - named);
        frameStats_.Add(total, phaseTime_);
    }
}

void Host::RunPhysicsStep(float step) {
    ++steps_;
    inPhysics_ = true;
    ForServices(HostService::kBeforeStep, true, [&](HostService& s) { s.BeforeStep(*this); });
    Timed(FramePhase::Behaviours, [&] { TickAll<true>(physicsTickers_); });
    ForServices(HostService::kStep, true, [&](HostService& s) { s.Step(*this, step); });
    inPhysics_ = false;
}

template <bool kPhysics>
void Host::TickAll(std::vector<Behaviour*>& list) {
    // By index, over the behaviours there were when the walk began: one made by a tick joins
    // the end of the list and ticks from the next walk on.
    constexpr bool Behaviour::*has = kPhysics ? &Behaviour::physicsTicks_ : &Behaviour::framesTick_;
    const size_t n = list.size();
    bool dropped = false;
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b->started_ || !b->Running()) continue;
        if constexpr (kPhysics)
            b->PhysicsTick();
        else
            b->FrameTick();
        dropped |= !(b->*has);
    }
    if (dropped)
        list.erase(
            std::remove_if(list.begin(), list.end(), [](Behaviour* b) { return !(b->*has); }),
            list.end());
}

void Host::RunFirstFrames() {
    const size_t n = unstarted_.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = unstarted_[i];
        if (b->created_ && !b->started_ && b->Running()) {
            b->started_ = true;
            any = true;
            b->OnFirstFrame();
        }
    }
    if (any)
        unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(),
                                        [](Behaviour* b) { return b->started_; }),
                         unstarted_.end());
}

// ---- objects --------------------------------------------------------------------------------

GameObject& Host::Create(std::string name, Node* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& obj = *objects_.back();
    obj.creationIndex_ = nextCreationIndex_++;
    obj.createdInFrame_ = clock_.frame;
    if (parent) obj.GetNode().SetParent(parent, false);
    creating_->push_back(&obj);
    return obj;
}

GameObject& Host::Spawn(const Template& t, Vec3 position, float rotation, Node* parent) {
    BusyScope busy(*this);
    // The spawn gathers what it builds in a list of its own, so that finishing it runs the
    // OnCreate of its own subtree only, never that of objects an outer build is still creating.
    std::vector<GameObject*> built;
    std::vector<GameObject*>* outer = std::exchange(creating_, &built);
    ++buildDepth_;
    GameObject& obj = Create(t.name.empty() ? "Object" : t.name);
    if (t.build) t.build(obj);
    if (parent) obj.GetNode().SetParent(parent, false);
    obj.GetNode().SetPosition(position);
    obj.GetNode().SetRotation(rotation);
    --buildDepth_;
    if (buildDepth_ > 0) {
        // Spawned by a builder: part of that build, created when it finishes.
        outer->insert(outer->end(), built.begin(), built.end());
    } else {
        // What the subtree's OnCreate creates joins this list, and is finished here too.
        FlushCreation(built);
    }
    creating_ = outer;
    return obj;
}

void Host::OnComponentAdded(GameObject& obj, Component& c) {
    if (auto* b = ComponentAs<Behaviour>(&c)) {
        behaviours_.push_back(b);
        unstarted_.push_back(b);
        frameTickers_.push_back(b);
        physicsTickers_.push_back(b);
    }
    // Untimed: the calls count to the phase that attached the component.
    ForServices(HostService::kComponentAttached, false,
                [&](HostService& s) { s.OnComponentAttached(c); });
    if (obj.built_) {
        if (buildDepth_ == 0)
            CreateBehaviours(obj);
        else
            creating_->push_back(&obj);
    }
}

void Host::OnComponentDestroyed(Component& c) {
    ForServices(HostService::kComponentDestroyed, false,
                [&](HostService& s) { s.OnComponentDestroyed(c); });
}

void Host::FlushCreation(std::vector<GameObject*>& list) {
    if (buildDepth_ > 0) return;
    // OnCreate may create more; those join the end of the list. A spawn finishes its own.
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* obj = list[i];
        obj->built_ = true;
        if (obj->ActiveInHierarchy()) CreateBehaviours(*obj);
    }
    list.clear();
}

void Host::CreateBehaviours(GameObject& obj) {
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        if (obj.Destroyed() || !obj.ActiveInHierarchy()) return;
        auto* b = ComponentAs<Behaviour>(obj.components_[i].get());
        if (b && !b->created_) {
            b->created_ = true;
            b->OnCreate();
        }
    }
}

void Host::OnDeactivated(GameObject& obj) {
    StopRoutinesOf(obj);
}

void Host::Destroy(GameObject& object) {
    if (object.destroyed_) return;
    // The whole subtree stops at once; memory goes at the end of the frame.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        o->destroyed_ = true;
        oldestDestroyed_ = std::min(oldestDestroyed_, o->creationIndex_);
        StopRoutinesOf(*o);
        for (Node* c : o->GetNode().Children())
            stack.push_back(&c->Object());
    }
    pendingDestroy_.push_back(&object);
}

void Host::DestroyPending() {
    if (pendingDestroy_.empty()) return;
    pendingDestroy_.clear();
    for (auto* list : {&behaviours_, &unstarted_, &frameTickers_, &physicsTickers_})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](Behaviour* b) { return b->Object().destroyed_; }),
                    list->end());
    pendingCreation_.erase(std::remove_if(pendingCreation_.begin(), pendingCreation_.end(),
                                          [](GameObject* o) { return o->destroyed_; }),
                           pendingCreation_.end());
    // The objects are in creation order: none before the oldest destroyed one goes, and a long
    // scene's own objects (its UI, its managers) come before what it spawns and destroys.
    const size_t from =
        static_cast<size_t>(std::partition_point(objects_.begin(), objects_.end(),
                                                 [this](const auto& o) {
                                                     return o->creationIndex_ < oldestDestroyed_;
                                                 }) -
                            objects_.begin());
    oldestDestroyed_ = UINT64_MAX;
    // Children first (they were created after or re-parented under their parent; walk the list
    // backwards so that a parent's destructor never meets a live child's dangling pointer).
    for (size_t i = objects_.size(); i-- > from;)
        if (objects_[i]->destroyed_) objects_[i].reset();
    objects_.erase(
        std::remove(objects_.begin() + static_cast<std::ptrdiff_t>(from), objects_.end(), nullptr),
        objects_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const auto& e) { return !e->ownerRef && !e->running; }),
                    routines_.end());
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const DelayedCall& d) { return !d.owner; }),
                   delayed_.end());
}

void Host::KeepAcrossLoads(GameObject& object) {
    Node* root = &object.GetNode();
    while (root->Parent())
        root = root->Parent();
    root->Object().keptAcrossLoads_ = true;
}

GameObject* Host::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && o->Name() == name) return o.get();
    return nullptr;
}

GameObject* Host::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && o->Tag() == tag) return o.get();
    return nullptr;
}

GameObject* Host::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    GameObject* o = Find(path.substr(0, slash));
    while (o && slash != std::string_view::npos) {
        const size_t next = path.find('/', slash + 1);
        Node* child = o->GetNode().FindChild(path.substr(slash + 1, next - slash - 1));
        o = child && child->Object().ActiveInHierarchy() ? &child->Object() : nullptr;
        slash = next;
    }
    return o;
}

std::vector<GameObject*> Host::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->ActiveInHierarchy() && o->Tag() == tag) out.push_back(o.get());
    return out;
}

// ---- scenes ---------------------------------------------------------------------------------

void Host::RegisterScene(std::string name, std::function<void(Host&)> build) {
    scenes_[std::move(name)] = std::move(build);
}

void Host::LoadScene(std::string name) {
    if (HasScene(name)) requestedScene_ = std::move(name);
}

bool Host::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) return false;
    if (busy_ > 0) {
        // Inside a frame, a spawn or another load, the objects being walked would be freed
        // under the walk: the load waits for the end of the frame, as LoadScene does.
        requestedScene_ = name;
        return true;
    }
    BusyScope busy(*this);
    LoadNow(name);
    return true;
}

void Host::LoadNow(const std::string& name) {
    for (size_t i = 0; i < services_.size(); ++i)
        services_[i]->BeforeSceneLoad(*this);
    for (auto& o : objects_) {
        if (o->destroyed_ || o->GetNode().Parent()) continue;
        if (!o->keptAcrossLoads_) Destroy(*o);
    }
    DestroyPending();
    BuildScene(name);
}

void Host::BuildScene(const std::string& name) {
    sceneName_ = name;
    ++sceneLoads_;
    auto build = scenes_.at(name);  // copy: the builder may register scenes
    ++buildDepth_;
    build(*this);
    --buildDepth_;
    FlushCreation(pendingCreation_);
}

// ---- routines -------------------------------------------------------------------------------

void Host::StartRoutine(Behaviour& owner, std::string name, Routine r) {
    if (!r.Valid() || !owner.Object().ActiveInHierarchy()) return;
    r.handle().promise().host = this;
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = &owner;
    entry->ownerRef = Ref<Behaviour>(&owner);
    entry->name = std::move(name);
    entry->routine = std::move(r);
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    Resume(e);
}

void Host::Resume(RoutineEntry& e) {
    auto h = e.routine.handle();
    h.promise().wait = Routine::Wait::None;
    e.running = true;
    h.resume();
    e.running = false;
    h.promise().suspendedFrame = clock_.frame;
    if (h.done() || e.stopped) {
        e.stopped = true;
        e.routine = Routine{};
    }
}

void Host::StopRoutines(const Behaviour* owner, const std::string* name) {
    for (auto& e : routines_) {
        if (e->stopped || e->owner != owner) continue;
        if (name && e->name != *name) continue;
        e->stopped = true;
        // A routine that stops itself is destroyed when its step returns (see Resume).
        if (!e->running) e->routine = Routine{};
    }
}

void Host::StopRoutinesOf(GameObject& obj) {
    for (auto& e : routines_) {
        if (e->stopped || !e->ownerRef || &e->owner->Object() != &obj) continue;
        e->stopped = true;
        if (!e->running) e->routine = Routine{};
    }
}

bool Host::IsRoutineRunning(const Behaviour& owner, const std::string& name) const {
    for (auto& e : routines_)
        if (!e->stopped && e->owner == &owner && e->name == name) return true;
    return false;
}

void Host::SetTime(double time) {
    const double shift = time - clock_.time;
    clock_.time = time;
    for (auto& e : routines_) {
        if (e->stopped || e->routine.Done()) continue;
        auto& p = e->routine.handle().promise();
        if (p.wait == Routine::Wait::Time) p.until += shift;
    }
    for (DelayedCall& d : delayed_)
        d.due += shift;
}

void Host::RunRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped) continue;
        if (!e.ownerRef || !e.owner->Object().ActiveInHierarchy()) {
            e.stopped = true;
            e.routine = Routine{};
            continue;
        }
        auto& p = e.routine.handle().promise();
        if (p.suspendedFrame >= clock_.frame) continue;  // suspended in this very frame
        if (p.wait == Routine::Wait::Time && clock_.time + kTimeSlack < p.until) continue;
        Resume(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const auto& e) { return e->stopped && !e->running; }),
                    routines_.end());
}

void Host::RunDelayedCalls() {
    size_t n = delayed_.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!delayed_[i].owner) {
            any = true;
            continue;
        }
        if (delayed_[i].owner->Object().Destroyed()) {
            delayed_[i].owner.Reset();
            any = true;
            continue;
        }
        if (clock_.time + kTimeSlack < delayed_[i].due) continue;
        Behaviour* b = delayed_[i].owner.Get();
        std::string name = delayed_[i].name;
        delayed_[i].owner.Reset();
        any = true;
        b->Call(name);  // may append more delayed calls
    }
    if (any)
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                      [](const DelayedCall& d) { return !d.owner; }),
                       delayed_.end());
}

}  // namespace kb
