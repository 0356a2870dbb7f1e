/*
 * Plays keyframed clips on a node tree. Play selects a state and shows its first frame; each
 * Advance then moves one clock, writes the sampled track values into nodes and components, and
 * sends the events the clock has passed. The event cursor only ever looks at the next event, so it
 * relies on AddState having sorted them. An event can call back into the animator, so Advance goes
 * on after FireUntil only while the same run is still playing.
 */
#include "platform/ui/animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace kb {

namespace {
// A looping state steps through at most this many whole cycles in one advance (a long stall
// must not turn into a long loop of event calls).
constexpr int kMaxCyclesPerAdvance = 64;
}  // namespace

float SampleTrack(const std::vector<Keyframe>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Keyframe &a = keys[i - 1], &b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            // Keys (0, 10) and (2, 20) at t = 0.5 give 10 + 10 * 0.25 = 12.5. Two keys at one time
            // make a jump: the earlier value holds at that very time, the later one just after.
            return span <= 0 ? b.value : a.value + (b.value - a.value) * ((t - a.time) / span);
        }
    }
    return keys.back().value;
}

void Animator::AddState(std::string name, AnimationClip clip) {
    // Stable, so that keys or events sharing a time keep the order they were given in.
    for (AnimTrack& t : clip.tracks)
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    if (name == current_) playing_ = false;  // the running clip is being replaced
    states_[std::move(name)] = {std::move(clip)};
}

bool Animator::Play(const std::string& name) {
    auto it = states_.find(name);
    if (it == states_.end()) return false;
    current_ = name;
    playingState_ = &it->second;
    playing_ = true;
    time_ = 0;
    nextEvent_ = 0;
    // Tells FireUntil of a restart even when the same state is played again, which leaves current_
    // and playing_ looking unchanged.
    ++generation_;
    ApplyPose(it->second.clip, 0);
    return true;
}

GameObject* Animator::Resolve(const std::string& path) {
    if (path.empty()) return &Object();  // most tracks move the animator's own object
    Node* n = &GetNode();
    size_t start = 0;
    while (n && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part(path.data() + start,
                              (slash == std::string::npos ? path.size() : slash) - start);
        // Empty parts are passed over: "Panel//Icon" finds the same node as "Panel/Icon".
        if (!part.empty()) n = n->FindChild(part);
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return n ? &n->Object() : nullptr;
}

void Animator::ApplyPose(const AnimationClip& clip, float t) {
    for (const AnimTrack& track : clip.tracks) {
        if (track.keys.empty()) continue;
        GameObject* obj = Resolve(track.path);
        if (!obj) continue;  // a missing node is skipped, not an error
        float v = SampleTrack(track.keys, t);
        Node& n = obj->GetNode();
        // Read afresh for each track, so that an X track and a Y track on one node keep each
        // other's result.
        Vec3 p = n.LocalPosition(), s = n.LocalScale();
        switch (track.property) {
            case AnimProperty::PositionX:
                n.SetLocalPosition({v, p.y, p.z});
                break;
            case AnimProperty::PositionY:
                n.SetLocalPosition({p.x, v, p.z});
                break;
            case AnimProperty::ScaleX:
                n.SetLocalScale({v, s.y, s.z});
                break;
            case AnimProperty::ScaleY:
                n.SetLocalScale({s.x, v, s.z});
                break;
            case AnimProperty::Rotation:
                n.SetLocalRotation(v);
                break;
            case AnimProperty::Alpha:
                if (auto* i = obj->Get<Image>()) i->color.a = v;
                if (auto* x = obj->Get<Text>()) x->color.a = v;
                if (auto* r = obj->Get<SpriteRenderer>()) r->color.a = v;
                break;
            case AnimProperty::Active:
                if (obj->ActiveSelf() != (v >= 0.5f)) obj->SetActive(v >= 0.5f);
                break;
        }
    }
}

bool Animator::FireUntil(const AnimationClip& clip, float t) {
    uint64_t gen = generation_;
    while (nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= t) {
        // The name is copied and the cursor moved before sending: the handler may replace this
        // clip, or call Play, whose reset of the cursor must stand.
        std::string op = clip.events[nextEvent_].operation;
        ++nextEvent_;
        Object().SendOperation(op);
        if (gen != generation_ || !playing_) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!playing_) return;
    const AnimationClip& clip = playingState_->clip;
    if (dt < 0) dt = 0;
    time_ += dt * speed;
    float d = clip.duration;

    // A loop with no length is played once, as taking 0 from the time would never end the cycle.
    if (!clip.loop || d <= 0) {
        bool ended = time_ >= d;
        if (ended) time_ = std::max(d, 0.0f);
        ApplyPose(clip, time_);
        // If an event started another state, going on would mark that one as ended.
        if (!FireUntil(clip, time_)) return;
        // Past its end a state holds its last frame.
        if (ended) playing_ = false;
        return;
    }
    int cycles = 0;
    // With d = 1 and a time of 2.2, the events up to 1 are sent in two rounds, and 0.2 is left for
    // the pose and events below.
    while (time_ >= d) {
        if (!FireUntil(clip, d)) return;
        time_ -= d;
        nextEvent_ = 0;
        if (++cycles >= kMaxCyclesPerAdvance) {
            // Drops the whole cycles still left, with their events, but keeps the place within the
            // cycle.
            time_ = std::fmod(time_, d);
            break;
        }
    }
    ApplyPose(clip, time_);
    FireUntil(clip, time_);
}

}  // namespace kb
