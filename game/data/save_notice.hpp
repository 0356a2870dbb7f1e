// A small notice at the top of every screen while progress is not being saved. It only shows:
// it catches no presses and covers nothing a player needs, so the game plays on under it.
#pragma once

#include <string>

#include "platform/host/host.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

class SaveNotice : public kb::Behaviour {
public:
    static kb::Ref<SaveNotice> instance;

    // Set in the scene: the notice's panel (shown and hidden) and its text.
    kb::Ref<kb::GameObject> panel;
    kb::Ref<kb::Text> txtNotice;

    void OnCreate() override;
    void FrameTick() override;

    // The text shown for a save problem ("" hides the notice).
    static std::string TextFor(const std::string& problem);

private:
    void Show(const std::string& problem);
    std::string shown_;
};

}  // namespace kickback
