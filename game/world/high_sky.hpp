// The sky high above the world, behind the view while the gun flies high. The camera switches
// its `cielo` object on above height 8 and off below; this fades the picture in and out over a
// moment instead of popping, and shows the sky of the world the terrain is building (a dark,
// starry one over the moon), crossfading when the world changes.
#pragma once

#include <array>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class SpriteRenderer;
}

namespace kickback {

class HighSky : public kb::Behaviour {
public:
    // Set in the scene.
    kb::Ref<kb::GameObject> cielo;  // the camera's switch: on while the gun is high
    std::array<kb::Ref<kb::SpriteRenderer>, 2> layers;  // two, for a crossfade between worlds
    std::vector<kb::Sprite> skies;                      // entry w - 1 is world w's sky
    float fadeSeconds = 0.3f;

    void OnCreate() override;
    void FrameTick() override;

    // How much of the sky shows now, 0 to 1 (the layer in front), and whose sky it is.
    float Shown() const;
    int World() const { return world_; }

private:
    int CurrentWorld() const;

    int front_ = 0;
    int world_ = 0;
};

}  // namespace kickback
