#include "platform/audio/audio_backend.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

float EffectiveVolume(float volume, bool muted) {
    if (muted || !(volume > 0.0f)) return 0.0f;  // also catches NaN
    return std::min(volume, 1.0f);
}

}  // namespace kb
