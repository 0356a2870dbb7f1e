#include "platform/host/random.hpp"

#include <limits>

namespace kb {

// Our own mapping from the engine's bits to a range. The engine's sequence is fixed by the
// standard, but std::uniform_int_distribution is each library's own algorithm (libstdc++ and
// libc++ draw different numbers from the same engine), and a run must draw the same numbers on
// every platform. Rejection: of the 2^64 values, the top (2^64 mod n) are drawn again, so that
// every whole number below n is equally likely.
uint64_t Random::Below(uint64_t n) {
    if (n <= 1) return 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const uint64_t excess = (kMax % n + 1) % n;  // 2^64 mod n
    uint64_t v = engine_();
    while (excess != 0 && v > kMax - excess)
        v = engine_();
    return v % n;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
    // 2^24 + 1 equally likely steps, so that both 0 and 1 can come out.
    constexpr uint32_t kSteps = 1u << 24;
    return static_cast<float>(Below(kSteps + 1ull)) / static_cast<float>(kSteps);
}

float Random::Range(float min, float max) {
    float v = min + (max - min) * Value();
    // Rounding can step a hair outside the ends; keep them inclusive, not exceeded.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v;
}

}  // namespace kb
