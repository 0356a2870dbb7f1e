/*
 * Turns a scene request into a covering animation and a delayed load, with one shared flag,
 * cleared by an animation event, deciding whether the next request is accepted.
 */
#include "game/menus/transition.hpp"

#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"

namespace kickback {

kb::Ref<Transition> Transition::instance;

void Transition::OnCreate() {
    kb::RegisterSceneSingleton(*this);
    Operation("StartTransition", [this] { StartTransition(); });
    Operation("EndTransition", [this] { EndTransition(); });
}

void Transition::MoveToScene(const std::string& scene) {
    if (inTransition) return;
    if (anim) anim->Play("TransitionIn");
    inTransition = true;
    StartRoutine("GoToScene", GoToScene(scene));
}

void Transition::StartTransition() {
    inTransition = true;
    if (image) image->raycastTarget = true;
}

void Transition::EndTransition() {
    inTransition = false;
    if (image) image->raycastTarget = false;
}

// Takes the name by value: the coroutine goes on after MoveToScene has returned, when a reference
// to the caller's string could dangle.
kb::Routine Transition::GoToScene(std::string scene) {
    co_await kb::Seconds{kLoadDelay};
    GetHost().LoadScene(scene);
}

}  // namespace kickback
