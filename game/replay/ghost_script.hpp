// The ghost: a see-through copy of the gun that flies the best run's recorded poses, so that
// the player races their best. It has no body and no collider, so it can touch nothing; it is
// drawn just behind the gun, and once the best run's frames are over it rests where that run
// ended. It reads the recording only: no second physics world runs beside the run.
#pragma once

#include "game/replay/run_file.hpp"
#include "platform/host/host.hpp"

namespace kb {
class SpriteRenderer;
}

namespace kickback {

// The recorded pose at a step of the run (its frames less its paused ones): between two track
// samples, in between them (the angle the short way round); from the run's last step on, where
// it ended.
RunPose GhostPose(const RunRecord& flight, int64_t frame);

class GhostScript : public kb::Behaviour {
public:
    kb::Ref<kb::SpriteRenderer> sprite;  // set in the scene

    void OnFirstFrame() override;
    void FrameTick() override;

private:
    const RunRecord* flight_ = nullptr;
    int64_t frame_ = 0;
};

// How see-through the ghost is, and where it is drawn among the run's sprites (the gun is 16).
inline constexpr float kGhostAlpha = 0.55f;
inline constexpr int kGhostSortingOrder = 15;

}  // namespace kickback
