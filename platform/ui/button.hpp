// A button: a press and release over it calls its bound operations.
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {

// A named operation of a behaviour, called when the button is clicked.
struct OperationBinding {
    Ref<Behaviour> target;
    std::string operation;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    std::vector<OperationBinding> onClick;
    float pressedScale = 0.92f;                     // drawn this much smaller while held down
    Color disabledTint{0.62f, 0.62f, 0.62f, 0.7f};  // drawn through this when not interactable

    // Calls every binding, in order, when the button is interactable and active. Returns whether
    // it did.
    bool Click();
    bool Pressed() const { return pressed_; }
    float VisualScale() const { return pressed_ && interactable ? pressedScale : 1.0f; }

    void FrameTick() override;
    void OnActiveChanged(bool) override { pressed_ = false; }

private:
    // This button is the nearest button above the topmost raycast target under the pointer.
    bool UnderPointer() const;
    bool pressed_ = false;
};

}  // namespace kb
