// Where a tap now would throw the gun, drawn while it flies with a bullet to fire: an arrow off
// the gun's back the way the recoil will push, and a short dotted path from the gun's centre. The
// recoil pushes the gun away from its muzzle, which a new player has to turn round in their head;
// the arrow and the path show the gun's own way instead. Chevrons along the way when the push is
// forwards, red crosses when it would throw the gun back, so that the two read apart without
// their colours.
//
// A tap lands a reaction time after the eye judged it, and a gun tumbling over the ground turns
// a long way meanwhile, often not as it was turning (the ground trips it, kicks it round, sets it
// spinning): so the arrow shows the throw a reaction time ahead, where the gun will then point,
// looked ahead at in a copy of the gun and the ground near it. A player taps when the arrow looks
// right and leads it no further. It only draws: the run's own physics world is only read. While no
// frame is drawn (headless) only whether it shows is kept up each frame; the rest is worked out for
// a picture, or for a player that reads it (CatchUp).
#pragma once

#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Renderer;
class SpriteRenderer;
}  // namespace kb

namespace kickback {

class PlayerScript;

// Flying (past the first shot) with a bullet to fire, in a run not yet over: when the throw is
// shown.
bool FlyingWithABullet(const PlayerScript* gun);

// A body's flight under a push, as the physics world steps it: each step the velocity gains
// gravity and (on the first step only) the push over the mass, then loses its damping, and the
// position moves by the new velocity. No contacts: the ground is not in the reckoning.
struct ThrowStart {
    kb::Vec2 velocity;  // the body's velocity now
    kb::Vec2 push;      // the force added for the next step
    float mass = 1;
    float damping = 0;  // linear, per second
    kb::Vec2 gravity;   // the world's gravity times the body's scale
    float step = 1.0f / 60.0f;
};
// The body's offsets from where it starts after each of `steps` steps.
std::vector<kb::Vec2> PredictThrow(const ThrowStart& start, int steps);

class ThrowPreview : public kb::Behaviour {
public:
    // Set in the gun's template: the gun it follows, the arrow along the recoil (a child of the
    // gun pointing along its +x) and the path's dots, nearest first.
    kb::Ref<PlayerScript> gun;
    kb::Ref<kb::SpriteRenderer> arrow;
    std::vector<kb::Ref<kb::SpriteRenderer>> dots;
    // Where the arrow stands off the gun's origin, in the gun's frame, when it points along +x.
    kb::Vec2 arrowAt;

    static constexpr int kDots = 9;
    // Physics steps from one dot to the next: the dots cover the next 0.45 s of flight.
    static constexpr int kStepsPerDot = 3;
    // How far ahead the throw is shown: a person's tap lands 0.2 to 0.35 s after the moment they
    // judged it.
    static constexpr float kLeadSeconds = 0.275f;
    // The physics steps of that lead, at the run's fixed step.
    static int LeadSteps(float step);

    void OnCreate() override;
    void FrameTick() override;

    bool Shown() const;
    // Whether the shot it shows pushes the gun forwards (+x).
    bool Forward() const { return forward_; }
    // The world rotation (degrees) the shot it shows pushes along.
    float ThrowRotation() const { return throwRotation_; }
    // Brings the arrow and the path up to what a drawn frame shows, when no frame was drawn: for
    // what reads them as a player would (the person bot).
    void CatchUp() {
        if (stale_) Show();
    }

private:
    // Whether it shows; with the path and the arrow's look worked out when it does.
    void Show();
    // Only whether it shows: the dots and the arrow come or go.
    bool ShowOrHide();
    bool forward_ = true;
    float throwRotation_ = 0;
    bool stale_ = false;  // the path not worked out since the last frame
    kb::Renderer* renderer_ = nullptr;
};

}  // namespace kickback
