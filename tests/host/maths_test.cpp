// The simulation's maths: within an ulp of the true value everywhere a game angle goes, the C
// library's answers at zeros, infinities and NaN, and the very same bits on every platform (the
// fingerprint below is what a port checks first).
#include "platform/maths/maths.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kb {
namespace {

// Distance in floats between two finite floats of any sign.
int64_t Ulps(float a, float b) {
    auto key = [](float v) {
        const int32_t i = std::bit_cast<int32_t>(v);
        return i < 0 ? -static_cast<int64_t>(i & 0x7fffffff) : static_cast<int64_t>(i);
    };
    return std::llabs(key(a) - key(b));
}

TEST(Maths, WithinAnUlpOfTheTrueValue) {
    // The reference: the library's double functions, which are far finer than a float.
    struct Range {
        float from, to;
        int steps;
    };
    for (const Range& r : std::vector<Range>{{-7, 7, 200001},
                                             {-1e-3f, 1e-3f, 20001},
                                             {-5000, 5000, 200001},
                                             {1e6f, 1.1e6f, 20001}}) {
        for (int i = 0; i < r.steps; ++i) {
            const float x = r.from + (r.to - r.from) * static_cast<float>(i) / (r.steps - 1);
            float s, c;
            SinCos(x, s, c);
            ASSERT_LE(Ulps(s, static_cast<float>(std::sin(static_cast<double>(x)))), 1) << x;
            ASSERT_LE(Ulps(c, static_cast<float>(std::cos(static_cast<double>(x)))), 1) << x;
            ASSERT_EQ(Sin(x), s);
            ASSERT_EQ(Cos(x), c);
        }
    }
    for (int i = -400; i <= 400; ++i)
        for (int j = -400; j <= 400; j += 7) {
            const float y = static_cast<float>(i) * 0.37f, x = static_cast<float>(j) * 0.011f;
            ASSERT_LE(Ulps(Atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))), 1)
                << y << " " << x;
        }
}

TEST(Maths, ZerosInfinitiesAndNanAnswerAsTheLibraryDoes) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> edges = {0.0f, -0.0f, inf, -inf, 1.0f, -1.0f};
    for (float y : edges)
        for (float x : edges)
            EXPECT_EQ(std::bit_cast<uint32_t>(Atan2(y, x)),
                      std::bit_cast<uint32_t>(std::atan2(y, x)))
                << "atan2(" << y << ", " << x << ")";
    EXPECT_TRUE(std::isnan(Atan2(nan, 1)));
    EXPECT_TRUE(std::isnan(Atan2(1, nan)));
    EXPECT_TRUE(std::signbit(Sin(-0.0f)));
    EXPECT_EQ(Cos(-0.0f), 1.0f);
    for (float x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(Sin(x))) << x;
        EXPECT_TRUE(std::isnan(Cos(x))) << x;
    }
    // Angles far past any game's still give a sine and cosine of length one.
    for (float x : {3e8f, -1e20f, 3e38f}) {
        float s, c;
        SinCos(x, s, c);
        EXPECT_NEAR(s * s + c * c, 1.0f, 1e-6f) << x;
    }
}

// The bits of 30 000 results, hashed: the same number on every platform, or runs recorded on one
// do not replay on another. It changes only when the maths does (then every run changes too).
TEST(Maths, TheSameBitsOnEveryPlatform) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float v) { h = (h ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull; };
    for (int i = 0; i < 10000; ++i) {
        const float x = static_cast<float>(i - 5000) * 0.0137f + static_cast<float>(i % 7) * 1e-4f;
        float s, c;
        SinCos(x * 25.0f, s, c);
        mix(s);
        mix(c);
        mix(Atan2(x, static_cast<float>(i % 101) - 50.0f));
    }
    EXPECT_EQ(h, 6637622614974263098ull);
}

}  // namespace
}  // namespace kb
