#include "platform/ui/button.hpp"

#include "platform/ui/canvas.hpp"

namespace kb {

bool Button::Click() {
    if (!interactable || !Object().ActiveInHierarchy()) return false;
    // A copy: an operation may change the bindings (or rebuild the screen) while we call.
    std::vector<OperationBinding> bindings = onClick;
    for (const OperationBinding& b : bindings) {
        Behaviour* t = b.target.Get();
        if (!t) continue;
        if (!t->Call(b.operation)) t->Object().SendOperation(b.operation);
    }
    return true;
}

bool Button::UnderPointer() const {
    Host& host = GetHost();
    GameObject* hit = Canvas::RaycastTopmost(host, host.Input().pointerPixels);
    for (Node* n = hit ? &hit->GetNode() : nullptr; n; n = n->Parent())
        if (Button* b = n->Object().Get<Button>()) return b == this;
    return false;
}

void Button::FrameTick() {
    const InputState& in = GetHost().Input();
    if (in.pointerDown) pressed_ = interactable && UnderPointer();
    // A press with no hold behind it (a scripted tap) is a whole click at once.
    bool released = in.pointerUp || (in.pointerDown && !in.pointerHeld);
    if (released && pressed_) {
        pressed_ = false;
        if (UnderPointer()) Click();
    }
    if (!in.pointerHeld) pressed_ = false;
}

}  // namespace kb
