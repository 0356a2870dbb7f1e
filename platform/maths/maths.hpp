// The simulation's sines, cosines and arc tangents, the same to the last bit on every platform.
//
// The C library's sinf, cosf and atan2f are each platform's own (glibc on the desktop, musl in
// the browser, Bionic or Apple's on phones) and round differently in the last bit, which a
// chaotic flight turns into another run. These are built from IEEE-754 basic operations only
// (+ - * /, sqrt, conversions, comparisons, which every conforming platform rounds alike), in
// double precision, and rounded once to float at the end: within an ulp of the true value
// (almost always the nearest float). The other rules that make a step the same everywhere are
// in docs/replays.md: no fused multiply-add contraction, no long double, no x87.
//
// Everything whose result can reach the simulation's state (Box2D's rotations, the aim, the
// recoil, the terrain's shapes, the gun's collider) calls these; scripts/check-maths fails the
// build when simulation code calls the library's transcendentals directly.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The x87 unit would keep intermediate results in 80 bits and round them differently.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own type");

namespace kb {

namespace maths_detail {

constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr double kHalfPi = 1.57079632679489661923132169163975144;
constexpr double kQuarterPi = 0.785398163397448309615660845819875721;
constexpr double kTwoOverPi = 0.636619772367581343075535053882409;
// pi/2 in three parts: the first has 33 significant bits, so q * part1 is exact for the
// quadrant counts of any angle below 2^20 radians (Cody and Waite's reduction).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
// Beyond this the angle is first brought near zero with an exact fmod: no game angle gets
// there, and the result is still the same everywhere.
constexpr double kLargeAngle = 268435456.0;  // 2^28
constexpr double kTwoPi = 6.28318530717958647692528676655900577;

// x = q * pi/2 + r with |r| <= pi/4 (a hair more at the edges); returns r, q's lowest two bits
// in `quadrant`.
inline double Reduce(double x, int& quadrant) {
    if (x > kLargeAngle || x < -kLargeAngle) x = std::fmod(x, kTwoPi);
    const double scaled = x * kTwoOverPi;
    const int64_t q = static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    const double qd = static_cast<double>(q);
    quadrant = static_cast<int>(q & 3);
    return ((x - qd * kHalfPi1) - qd * kHalfPi2) - qd * kHalfPi3;
}

// Taylor series on |r| <= pi/4: the first term left out is below 1e-16 of the result.
inline double SinPoly(double r) {
    const double r2 = r * r;
    double p = -1.0 / 1307674368000.0;  // -1/15!
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}
inline double CosPoly(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    p = p * r2 - 0.5;
    return 1.0 + r2 * p;
}

// atan on [0, 1]: moved to |u| <= tan(pi/8) about pi/4, then halved once
// (atan u = 2 atan(u / (1 + sqrt(1 + u^2)))) to |v| <= 0.2, where the odd series to v^21 leaves
// out less than 1e-17 of the result.
inline double AtanUnit(double t) {
    double base = 0;
    if (t > 0.41421356237309504880) {
        base = kQuarterPi;
        t = (t - 1.0) / (t + 1.0);
    }
    const double v = t / (1.0 + std::sqrt(1.0 + t * t));
    const double v2 = v * v;
    double p = 1.0 / 21.0;
    p = p * v2 - 1.0 / 19.0;
    p = p * v2 + 1.0 / 17.0;
    p = p * v2 - 1.0 / 15.0;
    p = p * v2 + 1.0 / 13.0;
    p = p * v2 - 1.0 / 11.0;
    p = p * v2 + 1.0 / 9.0;
    p = p * v2 - 1.0 / 7.0;
    p = p * v2 + 1.0 / 5.0;
    p = p * v2 - 1.0 / 3.0;
    return base + 2.0 * (v + v * v2 * p);
}

}  // namespace maths_detail

// Sine and cosine of one angle in radians, sharing the reduction.
inline void SinCos(float angle, float& s, float& c) {
    if (!std::isfinite(angle)) {
        s = c = NAN;
        return;
    }
    if (angle == 0) {  // keeps the sign of a zero
        s = angle;
        c = 1;
        return;
    }
    int quadrant = 0;
    const double r = maths_detail::Reduce(angle, quadrant);
    const double sr = maths_detail::SinPoly(r), cr = maths_detail::CosPoly(r);
    switch (quadrant) {
        case 0:
            s = static_cast<float>(sr), c = static_cast<float>(cr);
            break;
        case 1:
            s = static_cast<float>(cr), c = static_cast<float>(-sr);
            break;
        case 2:
            s = static_cast<float>(-sr), c = static_cast<float>(-cr);
            break;
        default:
            s = static_cast<float>(-cr), c = static_cast<float>(sr);
            break;
    }
}

inline float Sin(float angle) {
    float s, c;
    SinCos(angle, s, c);
    return s;
}

inline float Cos(float angle) {
    float s, c;
    SinCos(angle, s, c);
    return c;
}

// The angle of (x, y) from the x axis in radians, in [-pi, pi], with the C library's answers at
// the zeros and infinities (atan2(+-0, -0) is +-pi, atan2(+-inf, +inf) is +-pi/4, ...).
inline float Atan2(float y, float x) {
    namespace d = maths_detail;
    if (std::isnan(x) || std::isnan(y)) return NAN;
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    double a;
    if (std::isinf(ax) && std::isinf(ay))
        a = d::kQuarterPi;
    else if (ay == 0)
        a = 0;
    else if (ay <= ax)
        a = d::AtanUnit(ay / ax);
    else
        a = d::kHalfPi - d::AtanUnit(ax / ay);
    if (std::signbit(x)) a = d::kPi - a;
    return static_cast<float>(std::copysign(a, static_cast<double>(y)));
}

}  // namespace kb
