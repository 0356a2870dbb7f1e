// Stand-in terrain: one long flat ground with its slabs laid out under the view as it moves.
#pragma once

#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

class FlatGround : public kb::Behaviour {
public:
    float top = -2.0f;        // world y of the grass
    float slabWidth = 10.0f;  // width of one slab sprite
    std::vector<kb::Ref<kb::GameObject>> slabs;
    kb::Ref<kb::Node> view;  // the camera whose view the slabs cover

    void FrameTick() override;
    void OnFirstFrame() override { FrameTick(); }
};

}  // namespace kickback
