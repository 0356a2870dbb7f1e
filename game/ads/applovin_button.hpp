// The current scene's video buttons, shown together and only while a rewarded video is ready,
// and the labels that show the player's coins.
#pragma once

#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Text;
}

namespace kickback {

class ApplovinButton : public kb::Behaviour {
public:
    static kb::Ref<ApplovinButton> instance;

    // Set in the scene.
    std::vector<kb::Ref<kb::GameObject>> VideoButtons;
    std::vector<kb::Ref<kb::Text>> TextButtons;

    void OnCreate() override;
    void OnFirstFrame() override;

    void CheckButtons();
    void UpdateTextCoins();
    // Takes a button out of the set for good: a button offered once (the results panel's double
    // coins) stays hidden after its press, whatever video loads later.
    void Withdraw(const kb::GameObject& button);

private:
    void ShowAll(bool show);
};

}  // namespace kickback
