// The shared random generator. Seedable, so that a run can be replayed; the same numbers from the
// same seed on every platform (the standard fixes the engine's sequence, and the ranges are ours).
#pragma once

#include <cstdint>
#include <random>

namespace kb {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }

    // Whole number in [min, max); an empty range (max <= min) gives min.
    int Range(int min, int max);
    // Number in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();
    // 64 raw bits: a seed for a generator of its own (each run is seeded from this one).
    uint64_t NextSeed() { return engine_(); }

private:
    uint64_t Below(uint64_t n);  // uniform in [0, n), the same on every platform

    std::mt19937_64 engine_;
};

}  // namespace kb
