#include "game/replay/ghost_script.hpp"

#include <cmath>

#include "game/art/art.hpp"
#include "game/replay/run_director.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

RunPose GhostPose(const RunRecord& flight, int64_t frame) {
    const int64_t steps = RunSteps(flight);
    if (flight.track.empty() || frame >= steps - 1) return flight.finalPose;
    if (frame <= 0) return flight.track.front();
    const int64_t every = flight.trackEvery;
    const size_t i = static_cast<size_t>(frame / every);
    if (i + 1 >= flight.track.size()) {
        // Between the last sample and the end: towards where the run came to rest.
        const RunPose& a = flight.track.back();
        const int64_t from = static_cast<int64_t>(flight.track.size() - 1) * every;
        const int64_t span = steps - 1 - from;
        if (span <= 0) return flight.finalPose;
        const float t = static_cast<float>(frame - from) / static_cast<float>(span);
        const RunPose& b = flight.finalPose;
        float turn = std::remainder(b.angle - a.angle, 360.0f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.angle + turn * t};
    }
    const RunPose& a = flight.track[i];
    const RunPose& b = flight.track[i + 1];
    const float t = static_cast<float>(frame % every) / static_cast<float>(every);
    float turn = std::remainder(b.angle - a.angle, 360.0f);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.angle + turn * t};
}

void GhostScript::OnFirstFrame() {
    RunDirector* director = RunDirector::Of(GetHost());
    flight_ = director && director->InRun() ? director->GhostFlight() : nullptr;
    if (!flight_ || !sprite) {
        flight_ = nullptr;
        if (sprite) sprite->visible = false;
        SetEnabled(false);
        return;
    }
    const int gun = flight_->gun <= art::GunCount() ? flight_->gun : 1;
    // The gun's silhouette in a pale glow: it reads as a ghost over the sky and the ground
    // alike, and never as a second gun.
    sprite->sprite = art::Gun(gun).silhouette;
    sprite->color = {0.78f, 0.93f, 1.0f, kGhostAlpha};
    sprite->sortingOrder = kGhostSortingOrder;
    sprite->visible = true;
    FrameTick();
}

void GhostScript::FrameTick() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!flight_ || !director) return;
    // By the run's steps, so that a pause holds the ghost too. After the run ends the director
    // stops counting; the ghost keeps flying its own course.
    frame_ = director->InRun() ? director->RunStep() : frame_ + 1;
    RunPose p = GhostPose(*flight_, frame_);
    GetNode().SetPosition({p.x, p.y, 0});
    GetNode().SetRotation(p.angle);
}

}  // namespace kickback
