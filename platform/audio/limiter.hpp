// A peak limiter for the mixed output. Every effect and the music are mixed at their own levels
// and summed in floating point; several loud sounds at once (a shot over the music, an explosion
// and a ground thud) can add up past full scale, which the device would clip into harsh
// distortion. The limiter turns the whole mix down just enough instead, at once when a peak
// arrives and smoothly back up after it.
#pragma once

#include <cstddef>

namespace kb {

class PeakLimiter {
public:
    // `ceiling` is the highest level the output reaches; `releaseSeconds` how long the gain takes
    // to come most of the way back after a peak.
    explicit PeakLimiter(int sampleRate, float ceiling = kDefaultCeiling,
                         float releaseSeconds = 0.15f);

    // Limits interleaved samples in place.
    void Process(float* samples, std::size_t frames, int channels);

    float Gain() const { return gain_; }
    float Ceiling() const { return ceiling_; }

    // About -1 dB: room for the device's own conversion without touching full scale.
    static constexpr float kDefaultCeiling = 0.89f;

private:
    float ceiling_;
    float release_;  // per frame: the share of the way back towards the target gain kept
    float gain_ = 1.0f;
};

}  // namespace kb
