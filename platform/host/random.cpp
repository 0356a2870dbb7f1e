#include "platform/host/random.hpp"

namespace kb {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
    return static_cast<int>(d(engine_));
}

float Random::Value() {
    // 2^24 + 1 equally likely steps, so that both 0 and 1 can come out.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    return static_cast<float>(d(engine_)) / static_cast<float>(kSteps);
}

float Random::Range(float min, float max) {
    float v = min + (max - min) * Value();
    // Rounding can step a hair outside the ends; keep them inclusive, not exceeded.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v;
}

}  // namespace kb
