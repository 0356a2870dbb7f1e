// Short-lived objects of a run: the shell casing and the two timed removals.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

// Flings itself away on its first frame with a random upward direction and a clockwise spin.
class Casquillo : public kb::Behaviour {
public:
    void OnFirstFrame() override;
    // The last ejection angle in whole degrees (0..179), for tests.
    int LastAngle() const { return angle_; }

private:
    int angle_ = -1;
};

// Removes its object `delay` seconds after the object's first frame.
class DestroyByTime : public kb::Behaviour {
public:
    float delay = 0;
    void OnCreate() override;
    void OnFirstFrame() override;
    void DestroyObject();
};

// Removes its object when its animation calls DestroyGameObject.
class DestroyByEnd : public kb::Behaviour {
public:
    void OnCreate() override;
    void DestroyGameObject();
};

}  // namespace kickback
