#include "platform/ui/button.hpp"

#include "platform/ui/press_dispatcher.hpp"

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

PressDispatcher& Button::Dispatcher() const {
    if (!dispatcher_) dispatcher_ = &PressDispatcher::Of(GetHost());
    return *dispatcher_;
}

bool Button::Pressed() const {
    return Dispatcher().Pressing() == this;
}

void Button::FrameTick() {
    if (Dispatcher().Clicked() == this) Click();
}

void Button::OnActiveChanged(bool) {
    Dispatcher().Forget(*this);
}

}  // namespace kb
