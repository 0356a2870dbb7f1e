// The in-game progress display: how far the gun has come towards the next gun of the armory,
// and the unlock of that gun, with its short celebration, when the gun gets there. Once every
// gun is won it runs towards the flown gun's next medal instead (the medal itself is kept when
// the run ends, with the gun's best).
#pragma once

#include <optional>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class Animator;
class Image;
class Text;
}  // namespace kb

namespace kickback {

class UiGameScript : public kb::Behaviour {
public:
    // Set in the scene.
    kb::Ref<kb::Text> txtPercent;
    kb::Ref<kb::Image> imgBarra;
    kb::Ref<kb::Animator> nextGun;
    kb::Ref<kb::Image> imgBarraComplete;
    kb::Ref<kb::GameObject> uiProgreso;
    std::vector<kb::Ref<kb::GameObject>> ovalos;
    kb::Ref<kb::GameObject> txtNewGun;
    kb::Ref<kb::Image> imgNextGun;
    // Entry i shows gun i + 1.
    std::vector<kb::Sprite> sprNextGunsWhite;
    std::vector<kb::Sprite> sprNextGuns;

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameTick() override;

    bool Tracking() const { return unlockGun; }
    // Every gun won: the metres of the flown gun's next medal, while the bar runs towards it.
    std::optional<int> MedalTarget() const { return medalMetres_; }
    int OvalsLit() const { return nOvalo; }

private:
    kb::Routine FillRectangle();
    kb::Routine StartOvalos();
    kb::Routine StartGunAnim();
    void Unlock();

    int nOvalo = 0;
    kb::Ref<kb::Node> player;
    bool unlockGun = false;
    float shownPercent_ = 0;  // the whole number the label shows now
    std::optional<int> medalMetres_;
    bool medalReached_ = false;
    // The bar and its label at `ratio` of the way.
    void ShowProgress(float ratio);
};

}  // namespace kickback
