#include "platform/host/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kb {

std::string FormatWhole(float value) {
    double r = std::round(static_cast<double>(value));  // halves away from zero
    if (r == 0) r = 0;                                  // no "-0"
    // The largest float is 39 digits long; with a sign and the terminator 41 bytes are needed.
    char buf[48];
    if (std::fabs(r) < 1e18) {
        // A whole number that fits: the same digits as "%.0f" prints, without its float
        // formatting (the HUD's counters are made again whenever their number changes).
        auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(r)).ptr;
        return std::string(buf, end);
    }
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

int RoundHalfEven(double value) {
    double f = std::floor(value);
    double diff = value - f;
    double r;
    if (diff > 0.5)
        r = f + 1;
    else if (diff < 0.5)
        r = f;
    else
        r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

}  // namespace kb
