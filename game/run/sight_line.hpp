// The faint line out of the gun's muzzle while it flies with bullets left. The gun turns at
// several hundred degrees a second, and its outline alone says little about where it points; the
// line shows where the next shot goes out, and so where its recoil will throw the gun (the other
// way). It changes nothing in the run: it only draws.
#pragma once

#include "platform/host/host.hpp"

namespace kb {
class SpriteRenderer;
}

namespace kickback {

class PlayerScript;

class SightLine : public kb::Behaviour {
public:
    // Set in the gun's template: the gun it follows and the line drawn from its muzzle.
    kb::Ref<PlayerScript> gun;
    kb::Ref<kb::SpriteRenderer> line;

    void OnCreate() override { Show(); }
    void FrameTick() override { Show(); }

    // Flying (past the first shot) with a bullet to fire.
    bool Shown() const;

private:
    void Show();
};

}  // namespace kickback
