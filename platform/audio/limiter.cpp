// Drawing only: sound; nothing here reaches the simulation. The C library's maths may be used
// (scripts/check-maths).
#include "platform/audio/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

PeakLimiter::PeakLimiter(int sampleRate, float ceiling, float releaseSeconds)
    : ceiling_(ceiling > 0 && std::isfinite(ceiling) ? ceiling : kDefaultCeiling) {
    float frames = std::max(
        1.0f, static_cast<float>(std::max(sampleRate, 1)) * std::max(releaseSeconds, 1e-4f));
    // After `releaseSeconds` about 1/e of the gap to the target is left.
    release_ = std::exp(-1.0f / frames);
}

void PeakLimiter::Process(float* samples, std::size_t frames, int channels) {
    if (!samples || channels <= 0) return;
    const std::size_t n = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * n;
        float peak = 0;
        for (std::size_t c = 0; c < n; ++c) {
            float v = frame[c];
            if (!std::isfinite(v)) frame[c] = v = 0;  // never pass a broken sample on
            peak = std::max(peak, std::fabs(v));
        }
        const float target = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        // Down at once (no sample ever passes the ceiling), back up smoothly.
        gain_ = target < gain_ ? target : target + (gain_ - target) * release_;
        for (std::size_t c = 0; c < n; ++c)
            frame[c] *= gain_;
    }
}

}  // namespace kb
