// A button: a press and release over it calls its bound operations. Which button a press went to
// is decided once a frame by the press dispatcher (platform/ui/press_dispatcher.hpp); the button
// calls its bindings in its own frame tick.
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {

class PressDispatcher;

// A named operation of a behaviour, called when the button is clicked.
struct OperationBinding {
    Ref<Behaviour> target;
    std::string operation;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    std::vector<OperationBinding> onClick;
    // A press that goes down on this button is the button's alone: the world does not hear it
    // (the run's pause button, whose press must never fire the gun). Other buttons over the
    // run let the press through, so that a thumb on the HUD still fires.
    bool keepsPressFromWorld = false;
    // The smallest touch area, canvas units: a smaller picture takes presses over this much,
    // about its centre (Canvas::TouchArea). 112 is 44 CSS pixels on a phone held sideways
    // (844x390), the least a thumb can hit surely; a button whose neighbours stand closer than
    // that gets a smaller one, so that no two buttons' areas overlap.
    static constexpr float kThumb = 112;
    Vec2 minTouchSize{kThumb, kThumb};
    float pressedScale = 0.92f;                     // drawn this much smaller while held down
    Color disabledTint{0.62f, 0.62f, 0.62f, 0.7f};  // drawn through this when not interactable

    // Calls every binding, in order, when the button is interactable and active. Returns whether
    // it did.
    bool Click();
    // Held down: the press went down on it and has not been released.
    bool Pressed() const;
    float VisualScale() const { return interactable && Pressed() ? pressedScale : 1.0f; }

    void FrameTick() override;
    void OnActiveChanged(bool) override;

private:
    PressDispatcher& Dispatcher() const;
    mutable PressDispatcher* dispatcher_ = nullptr;  // the host's; services outlive objects
};

}  // namespace kb
