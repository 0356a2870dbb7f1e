#include "platform/ui/press_dispatcher.hpp"

#include <memory>

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"

namespace kb {

namespace {

// The element that takes a press on `hit`: the nearest button at or above it.
Button* ButtonAbove(GameObject* hit) {
    for (Node* n = hit ? &hit->GetNode() : nullptr; n; n = n->Parent())
        if (Button* b = n->Object().Get<Button>()) return b;
    return nullptr;
}

bool Under(const GameObject* element, const GameObject& panel) {
    for (const Node* n = element ? &element->GetNode() : nullptr; n; n = n->Parent())
        if (&n->Object() == &panel) return true;
    return false;
}

}  // namespace

PressDispatcher& PressDispatcher::Of(Host& host) {
    if (auto* d = host.FindService<PressDispatcher>()) return *d;
    return host.AddService<PressDispatcher>(host);
}

void PressDispatcher::Decide(Host& host) {
    // First: a button drawn pressed asks during the walk below, and reads the press so far.
    frame_ = host.FrameCount();
    const InputState& in = host.Input();
    clicked_.Reset();
    target_.Reset();
    // A press with no hold behind it (a scripted tap) is a whole click at once.
    bool released = in.pointerUp || (in.pointerDown && !in.pointerHeld);
    GameObject* overlay = nullptr;
    Button* under = nullptr;
    if (in.pointerDown || released || in.backPressed) {
        // The one raycast of the frame.
        Canvas::PointerHit hit = Canvas::RaycastPointer(host, in.pointerPixels);
        overlay = hit.overlay;
        if (in.pointerDown || released) target_ = hit.target;
        under = ButtonAbove(hit.target);
        if (in.pointerDown) pressing_ = under && under->interactable ? under : nullptr;
        if (released && pressing_) {
            if (pressing_.Get() == under) clicked_ = pressing_;
            pressing_.Reset();
        }
    }
    if (!in.pointerHeld) pressing_.Reset();
    overlay_ = overlay;
    worldPress_ = in.pointerDown && !overlay && !(under && under->keepsPressFromWorld);
    back_ = in.backPressed;
}

bool PressDispatcher::WorldPress() {
    Ensure();
    return worldPress_;
}

Button* PressDispatcher::Clicked() {
    Ensure();
    return clicked_.Get();
}

GameObject* PressDispatcher::Target() {
    Ensure();
    return target_.Get();
}

GameObject* PressDispatcher::Overlay() const {
    return Canvas::RaycastPointer(*host_, {}).overlay;
}

bool PressDispatcher::BackPressed(const GameObject* panel) {
    Ensure();
    if (!back_) return false;
    if (!panel) return !overlay_;
    return overlay_ && Under(overlay_.Get(), *panel);
}

void PressDispatcher::Forget(const Button& button) {
    if (pressing_.Get() == &button) pressing_.Reset();
}

PressDispatcher::Taken PressDispatcher::TakeDeviceInput(bool pointer) {
    InputState& in = host_->Input();
    const Taken taken{pointer && in.pointerDown, in.backPressed};
    in.backPressed = in.focusLost = false;
    if (pointer) in.pointerDown = in.pointerHeld = in.pointerUp = false;
    return taken;
}

}  // namespace kb
