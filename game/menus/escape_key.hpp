// Esc on the desktop, the back key on a phone: closes what is open on top, or goes back a screen.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

class EscapeKey : public kb::Behaviour {
public:
    struct Step {
        std::function<bool()> when;  // empty: always
        std::function<void()> act;
    };
    // Tried in order; the first whose condition holds handles the key.
    std::vector<Step> steps;

    void FrameTick() override;
};

}  // namespace kickback
