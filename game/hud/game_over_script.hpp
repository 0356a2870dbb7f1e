// The results panel that closes every run: counts the run's metres over into coins, then pays
// them on collect, or asks the ad service for a video worth twice as many.
#pragma once

#include "game/sounds/game_clips.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Button;
class Text;
}  // namespace kb

namespace kickback {

class GameOverScript : public kb::Behaviour {
public:
    // Set in the scene.
    kb::Ref<kb::Text> txtMetros;
    kb::Ref<kb::Text> txtMonedas;
    kb::Ref<kb::GameObject> flecha;
    kb::Ref<kb::GameObject> btnCollectX2;
    kb::Ref<kb::Button> btnCollect;
    // "NEW BEST!" with the best it beat, shown only when the run beat one.
    kb::Ref<kb::GameObject> newBest;
    kb::Ref<kb::Text> txtOldBest;

    void OnCreate() override;
    void OnFirstFrame() override;
    // Esc or the back key on the panel collects, as the button does, once it takes presses.
    void FrameTick() override;

    // Taps meant for the gun must not pay and leave: for its first kPressLock seconds, and until
    // its count has ended, the panel's buttons and the back key do nothing.
    static constexpr float kPressLock = 0.6f;
    bool TakesPresses() const { return counted_ && shownFor_ >= kPressLock; }

    // Bound to the panel's buttons. Collect is refused while a double's video is out.
    void Collect();
    void CollectX2();

    // What a score pays: the score as shown (nearest whole number, halves upward), read back as
    // a whole number.
    static int CoinAmount(float score);

    int CurrentStep() const { return currentStep; }
    float Suma() const { return suma; }

private:
    kb::Routine StartAnimation();
    float Score() const;
    // Hides the double button for the rest of the panel's life, whatever video loads later.
    void WithdrawDouble();
    // The buttons as TakesPresses says: greyed and deaf, or live.
    void ShowPressable();

    int currentStep = 0;
    int totStep = sounds::kCountSteps;
    float suma = 0;
    float shownFor_ = 0;    // game time since the panel's first frame
    bool counted_ = false;  // the count routine has ended
};

}  // namespace kickback
