// The host: owns the scene objects and the main loop, and calls each behaviour at fixed moments.
//
// One frame (RunFrame):
//   1. services begin the frame (input is polled, ad events delivered), then the frame's press is
//      decided once (HostService::DecideInput);
//   2. first-frame calls of every behaviour created since the last frame, in creation order;
//   3. physics: while a whole fixed step fits in the accumulated time (frame time clamped to
//      0.1 s): every physics tick, then the services' step (the physics world steps and delivers
//      the contacts of that step);
//   4. every frame tick;
//   5. timed routines whose wait is over resume;
//   6. delayed calls whose time has come;
//   7. what was destroyed this frame goes; a requested scene loads;
//   8. services draw (world through the main camera, then the UI).
//
// Steps 1 to 7 are a logic frame (RunLogicFrame) and step 8 a picture (DrawFrame). The game's
// logic frames are fixed (kLogicFrameSeconds); a display runs at its own rate, so the frame pacer
// (platform/host/frame_pacer.hpp) runs the logic frames that real time owes and then draws once,
// with what the last logic frame moved shown the pacer's fraction of the way from where it was
// before that frame to where it is after it (Node::DrawnPose, Camera::DrawnSize). RunFrame does
// one of each, the newest logic frame drawn as it stands: tests and the headless launcher.
//
// Two rules keep the walks of the loop safe. Nothing is freed while the loop walks it: a destroy
// and a scene load wait for step 7 (LoadSceneNow from inside the loop included). A build finishes
// what it built: a scene's objects get OnCreate in creation order once the whole scene is built,
// and a Spawn runs the OnCreate of its own subtree, and only that, before it returns.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/host/behaviour.hpp"
#include "platform/host/frame_stats.hpp"
#include "platform/host/input_state.hpp"
#include "platform/host/object.hpp"
#include "platform/host/random.hpp"
#include "platform/host/routine.hpp"

namespace kb {

// A device-facing part of the host (physics world, renderer, window, audio) that the loop calls.
class HostService {
public:
    virtual ~HostService() = default;
    virtual void BeginFrame(Host&) { Idle(kBeginFrame); }
    // After every service's BeginFrame, when this frame's input is whole: the one place where
    // the frame's press is decided (the UI's press dispatcher, platform/ui/press_dispatcher.hpp).
    virtual void DecideInput(Host&) { Idle(kDecideInput); }
    // Before the behaviours' physics ticks of each step.
    virtual void BeforeStep(Host&) { Idle(kBeforeStep); }
    virtual void Step(Host&, float /*step*/) { Idle(kStep); }
    // The end of every logic frame, once what was destroyed has gone and a requested scene has
    // loaded: what the frame did is whole. Runs once per logic frame, where Draw runs once per
    // picture (there may be two logic frames before a picture, or none): keep what a run must
    // note out of Draw.
    virtual void EndLogicFrame(Host&) { Idle(kEndLogicFrame); }
    virtual void Draw(Host&) { Idle(kDraw); }
    // Before a scene's objects are destroyed by a load (they still exist).
    virtual void BeforeSceneLoad(Host&) {}
    // A component was attached to an object, and one is about to be destroyed (still whole):
    // services keep their own lists of what concerns them instead of walking every object.
    virtual void OnComponentAttached(Component&) { Idle(kComponentAttached); }
    virtual void OnComponentDestroyed(Component&) { Idle(kComponentDestroyed); }
    // The part of the frame statistics its calls count to.
    virtual FramePhase Phase() const { return FramePhase::Other; }

private:
    friend class Host;
    // The hooks a service leaves as they are mark themselves here when they first run, and the
    // host calls them no more (it keeps, per hook, the services that still have it): most
    // services use two or three of the eight, and the loop meets each hook several times a
    // frame.
    enum Hook : uint8_t {
        kBeginFrame,
        kDecideInput,
        kBeforeStep,
        kStep,
        kEndLogicFrame,
        kDraw,
        kComponentAttached,
        kComponentDestroyed,
        kHooks
    };
    void Idle(Hook hook) { idle_ |= static_cast<uint8_t>(1u << hook); }
    bool IsIdle(Hook hook) const { return (idle_ >> hook) & 1u; }
    uint8_t idle_ = 0;
};

// The game's logic frame: every frame the game runs is this long in game time, on every display,
// so that a run is the same run anywhere and a replay (presses by frame) repeats it.
inline constexpr float kLogicFrameSeconds = 1.0f / 60.0f;

struct HostConfig {
    uint64_t seed = 1;
    float physicsStep = kLogicFrameSeconds;
    float maxFrameTime = 0.1f;
    // The clock's reading before the first frame. A replayed run starts where its recording
    // did: the gun's aim sways with the clock, so the same taps need the same time.
    double startTime = 0;
};

struct Clock {
    double time = 0;      // game time since start, seconds (time at the start of this frame)
    float deltaTime = 0;  // this frame's duration
    float fixedStep = kLogicFrameSeconds;
    uint64_t frame = 0;  // logic frames run so far, this one included
};

class Host {
public:
    explicit Host(HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // One logic frame of dt, then its picture as it stands.
    void RunFrame(float dt) {
        RunLogicFrame(dt);
        DrawFrame(1.0f);
    }
    // Steps 1 to 7: input, first frames, physics steps, frame ticks, routines, delayed calls,
    // destruction and a scene load. Nothing is drawn.
    void RunLogicFrame(float dt);
    // Step 8: the services draw, with what the last logic frame moved shown `fraction` (0 to 1)
    // of the way from its pose before that frame to its pose after it. The frame statistics
    // count everything since the last picture (the logic frames it follows included) as one.
    void DrawFrame(float fraction);

    // Game time stands still while paused: frames still run, with a frame time of 0, so no
    // physics step, wait, delayed call or animation moves on, while the frame ticks (a pause
    // panel's buttons) and drawing go on as before.
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }

    const Clock& GetClock() const { return clock_; }
    double Time() const { return clock_.time; }
    // Sets the game clock (a replay played again begins at the time its run began), moving
    // every pending wait and delayed call with it, so that none comes sooner or later.
    void SetTime(double time);
    float DeltaTime() const { return clock_.deltaTime; }
    float FixedDeltaTime() const { return clock_.fixedStep; }
    uint64_t FrameCount() const { return clock_.frame; }
    Random& Rand() { return random_; }
    InputState& Input() { return input_; }

    // Physics steps run so far (the one running included), and whether one is running now.
    uint64_t PhysicsSteps() const { return steps_; }
    bool InPhysicsStep() const { return inPhysics_; }
    // Whether a logic frame is running now, and how far the picture being drawn (or last drawn)
    // has come from the poses before the last logic frame towards the poses after it (0 to 1).
    bool InLogicFrame() const { return inLogic_; }
    float DrawFraction() const { return drawFraction_; }
    // Whether a picture may show the world between two logic frames (DrawFrame with a fraction
    // below 1: the frame pacer's pictures on a display faster than the logic). Only then does a
    // logic frame note where what it moves came from (Node::DrawnPose). Whoever runs the host
    // headless, every picture the newest logic frame as it stands, switches it off: pictures
    // are then drawn at the fraction 1 whatever they are given. On by default.
    void SetPicturesBetweenFrames(bool on) { picturesBetween_ = on; }
    bool PicturesBetweenFrames() const { return picturesBetween_; }

    // ---- objects --------------------------------------------------------------------------
    // Creates an empty object. Its behaviours' OnCreate runs once the build under way (a scene's
    // or a spawn's) finishes. Made outside a build (from a tick, a routine, a delayed call, a
    // service, or between frames), it waits for the next frame: OnCreate runs at that frame's
    // start, just before the first frames. A behaviour added later to an object already created
    // runs its OnCreate at once when no build is under way.
    GameObject& Create(std::string name, Node* parent = nullptr);
    // Builds a template at a world position and rotation, optionally under a parent; OnCreate
    // runs before this returns, the first frame on the next frame.
    GameObject& Spawn(const Template& t, Vec3 position, float rotation, Node* parent = nullptr);
    // Deferred to the end of the frame; the object and its children stop ticking at once.
    void Destroy(GameObject& object);
    void KeepAcrossLoads(GameObject& object);

    // Active objects only, in creation order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // The object at a path of names ("Card6/BtnInfo"): the first name as Find finds it, then a
    // child of each by its name, every one of them active; nullptr when any is missing.
    GameObject* FindPath(std::string_view path) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    size_t ObjectCount() const { return objects_.size(); }

    // ---- scenes ---------------------------------------------------------------------------
    void RegisterScene(std::string name, std::function<void(Host&)> build);
    bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    // Takes effect at the end of this frame: every object not kept across loads is destroyed,
    // then the new scene is built.
    void LoadScene(std::string name);
    // Loads at once when the host is idle (start-up, tests between frames); returns false for an
    // unknown scene. Asked while the host is busy (inside RunFrame, a Spawn or another load:
    // from a behaviour, a routine, a service), it is LoadScene: the load waits for step 7 of
    // this frame (or the next frame, when asked outside one), because loading at once would free
    // the objects that the loop is walking.
    bool LoadSceneNow(const std::string& name);
    const std::string& SceneName() const { return sceneName_; }
    uint64_t SceneLoads() const { return sceneLoads_; }

    // ---- services -------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddService(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        serviceIndex_[typeid(T)] = s.get();
        serviceLookups_.clear();
        for (auto& list : hooked_)
            list.push_back(s.get());
        services_.push_back(std::move(s));
        return ref;
    }
    // The service is found by `Interface` too, an interface it implements that a lower layer
    // declares: that layer asks for what a higher one provides without including it.
    template <class Interface, class T>
    void ServeAs(T& service) {
        static_assert(std::is_base_of_v<Interface, T> && std::is_base_of_v<HostService, Interface>);
        serviceIndex_[typeid(Interface)] = static_cast<Interface*>(&service);
        serviceLookups_.clear();
    }
    // Answers are remembered by the address of T's type: behaviours look services up every
    // frame, and ordering type names in the index compares strings.
    template <class T>
    T* FindService() const {
        const std::type_info* want = &typeid(T);
        for (const auto& [type, service] : serviceLookups_)
            if (type == want) return static_cast<T*>(service);
        auto it = serviceIndex_.find(typeid(T));
        HostService* found = it == serviceIndex_.end() ? nullptr : it->second;
        serviceLookups_.emplace_back(want, found);
        return static_cast<T*>(found);
    }

    // ---- frame statistics -----------------------------------------------------------------
    // Off by default: measuring reads the clock a dozen times a frame.
    void MeasureFrames(bool on) { measure_ = on; }
    bool MeasuringFrames() const { return measure_; }
    const FrameStats& FrameTimes() const { return frameStats_; }
    // While measuring: the wall time the last picture took (DrawFrame), seconds.
    double LastPictureSeconds() const { return lastPicture_; }

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Every live behaviour, in creation order. Contacts do not come through here: the physics world
    // hands each to the behaviours of the objects it touches (platform/physics/physics_world.cpp).
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }

private:
    friend class GameObject;
    friend class Node;
    friend class Behaviour;

    struct RoutineEntry {
        Behaviour* owner;
        Ref<Behaviour> ownerRef;
        std::string name;
        Routine routine;
        bool stopped = false;
        bool running = false;
    };
    struct DelayedCall {
        Ref<Behaviour> owner;
        std::string name;
        double due;
    };

    void RegisterBehaviour(Behaviour& b);
    void OnComponentAdded(GameObject& obj, Component& c);
    void OnComponentDestroyed(Component& c);
    void NoteMovedInFrame(Node& node) { movedInFrame_.push_back(&node); }
    void OpenFrameStats();
    void RunPhysicsStep(float step);
    // Runs f, and with measuring on counts its time to the phase.
    template <class F>
    void Timed(FramePhase phase, F&& f);
    // Counts the calls under way that walk the objects (a frame, a spawn, a load).
    struct BusyScope {
        explicit BusyScope(Host& h) : host(h) { ++host.busy_; }
        ~BusyScope() { --host.busy_; }
        Host& host;
    };
    void FlushCreation(std::vector<GameObject*>& list);
    void LoadNow(const std::string& name);
    void CreateBehaviours(GameObject& obj);
    void OnDeactivated(GameObject& obj);
    void RunFirstFrames();
    // Calls `call` on every service whose `hook` is its own (not the empty one), in the order
    // they were added; `timed` counts each call to its service's phase while measuring.
    template <class F>
    void ForServices(HostService::Hook hook, bool timed, F&& call);
    template <bool kPhysics>
    static void TickAll(std::vector<Behaviour*>& list);
    void RunRoutines();
    void RunDelayedCalls();
    void DestroyPending();
    void DestroyNow(GameObject& obj);
    void BuildScene(const std::string& name);

    // routines
    void StartRoutine(Behaviour& owner, std::string name, Routine r);
    void StopRoutines(const Behaviour* owner, const std::string* name);
    void StopRoutinesOf(GameObject& obj);
    bool IsRoutineRunning(const Behaviour& owner, const std::string& name) const;
    void Resume(RoutineEntry& e);

    HostConfig config_;
    Clock clock_;
    Random random_;
    InputState input_;
    float accumulator_ = 0;
    uint64_t steps_ = 0;
    bool inPhysics_ = false;
    bool inLogic_ = false;
    float drawFraction_ = 1;
    bool picturesBetween_ = true;
    std::vector<Node*> movedInFrame_;  // nodes the running logic frame has moved so far

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    // The same behaviours, in the same order, kept per walk of the frame: those still to run
    // their first frame, and those with a frame tick or a physics tick. Most behaviours have
    // one tick or none, and a long-lived scene's are nearly all started, so each walk meets
    // only what it calls. A behaviour leaves a list once its empty tick has run (or it started).
    std::vector<Behaviour*> unstarted_, frameTickers_, physicsTickers_;
    std::vector<GameObject*> pendingCreation_;
    // Where a new object waits for its OnCreate: the frame's list, or the running spawn's own.
    std::vector<GameObject*>* creating_ = &pendingCreation_;
    int busy_ = 0;
    std::vector<GameObject*> pendingDestroy_;
    uint64_t oldestDestroyed_ = UINT64_MAX;  // the creation index of the oldest object marked
    uint64_t nextCreationIndex_ = 1;
    int buildDepth_ = 0;

    std::deque<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<DelayedCall> delayed_;

    std::map<std::string, std::function<void(Host&)>> scenes_;
    std::string sceneName_;
    std::string requestedScene_;
    uint64_t sceneLoads_ = 0;

    std::vector<std::unique_ptr<HostService>> services_;
    // Per hook, the services that may have one of their own; a walk of a hook that finds one
    // empty takes it out once no walk of that hook is under way.
    std::array<std::vector<HostService*>, HostService::kHooks> hooked_;
    std::array<int, HostService::kHooks> hookWalks_{};
    uint8_t hooksToPrune_ = 0;
    std::map<std::type_index, HostService*> serviceIndex_;
    mutable std::vector<std::pair<const std::type_info*, HostService*>> serviceLookups_;
    bool quitRequested_ = false;
    bool paused_ = false;
    bool tearingDown_ = false;
    bool measure_ = false;
    bool statsOpen_ = false;  // a logic frame has run since the last picture was counted
    double statsStart_ = 0;
    double lastPicture_ = 0;
    FrameStats frameStats_;
    std::array<double, kFramePhases> phaseTime_{};
};

// Singleton registration, the two rules of the game.
//
// Kept across loads: the first copy registers and survives scene loads; a copy that finds a live
// instance already registered destroys its own object. Returns whether this copy registered.
template <class T>
bool RegisterKeptSingleton(T& self) {
    if (T::instance && T::instance.Get() != &self) {
        self.GetHost().Destroy(self.Object());
        return false;
    }
    T::instance = &self;
    self.GetHost().KeepAcrossLoads(self.Object());
    return true;
}

// Per scene: registers only when no live instance is registered; never destroys a second copy.
template <class T>
bool RegisterSceneSingleton(T& self) {
    if (T::instance) return T::instance.Get() == &self;
    T::instance = &self;
    return true;
}

}  // namespace kb
