// Every change of scene goes through here: a covering animation, half a second, then the load.
// While a change is under way, or while a freshly opened scene is still being revealed, further
// requests are dropped, so a double tap never loads twice.
#pragma once

#include <string>

#include "platform/host/host.hpp"

namespace kb {
class Animator;
class Image;
}  // namespace kb

namespace kickback {

class Transition : public kb::Behaviour {
public:
    static kb::Ref<Transition> instance;

    // Set in the scene.
    kb::Ref<kb::Image> image;
    kb::Ref<kb::Animator> anim;

    void OnCreate() override;

    void MoveToScene(const std::string& scene);
    // Called by the transition animations' events.
    void StartTransition();
    void EndTransition();

    bool InTransition() const { return inTransition; }

    // The wait between the request and the load, whatever the animation's length.
    static constexpr float kLoadDelay = 0.5f;

private:
    kb::Routine GoToScene(std::string scene);

    // True from creation: the opening animation must call EndTransition before anything can
    // leave the scene.
    bool inTransition = true;
};

}  // namespace kickback
