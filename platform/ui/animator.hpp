// The animation player: named states, each a clip of keyframed tracks and timed events.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {

enum class AnimProperty {
    PositionX,  // local position
    PositionY,
    ScaleX,  // local scale
    ScaleY,
    Rotation,  // local rotation, degrees
    Alpha,     // colour alpha of the node's image, text and sprite renderer
    Active,    // the node's object is active while the value is at least 0.5
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

// One property of one node, by path from the animator's object ("" for the object itself,
// "Panel/Icon" for a grandchild), keyed linearly.
struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys;
};

// At `time`, the named operation is sent to the animator's object.
struct AnimEvent {
    float time = 0;
    std::string operation;
};

struct AnimationClip {
    float duration = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

// Linear interpolation between keys, held flat before the first and after the last.
float SampleTrack(const std::vector<Keyframe>& keys, float time);

class Animator : public Behaviour {
public:
    float speed = 1;

    void AddState(std::string name, AnimationClip clip);
    bool HasState(const std::string& name) const { return states_.count(name) != 0; }
    // Starts a state from its beginning (its first frame shows at once); false for an unknown
    // name, which changes nothing.
    bool Play(const std::string& name);
    void Stop() { playing_ = false; }
    // The state last played ("" before any), also once it has ended.
    const std::string& CurrentState() const { return current_; }
    // A looping state, or one that has not reached its end.
    bool IsPlaying() const { return playing_; }
    float StateTime() const { return time_; }

    // Moves the playing state on by dt seconds: applies its pose and sends each event passed,
    // once and in order, however big the step.
    void Advance(float dt);

    void FrameTick() override {
        if (playing_) Advance(DeltaTime());
    }

private:
    struct State {
        AnimationClip clip;
    };
    void ApplyPose(const AnimationClip& clip, float t);
    // Sends the events from the next one up to time t; false when an event started another state.
    bool FireUntil(const AnimationClip& clip, float t);
    GameObject* Resolve(const std::string& path);

    std::map<std::string, State> states_;
    std::string current_;
    // The state of current_ while it plays, kept from Play on: a map's entries stay where they
    // are as others join, and none ever leaves.
    const State* playingState_ = nullptr;
    bool playing_ = false;
    float time_ = 0;
    size_t nextEvent_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace kb
