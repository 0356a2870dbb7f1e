/*
 * Converts between UTC dates and day numbers with the chrono calendar, and mixes a day number and
 * a stream number into a seed. Day 0 is 1970-01-01, so 1970-02-01 is 31.
 */
#include "game/data/calendar.hpp"

#include <chrono>
#include <cstdio>

namespace kickback {

int32_t UtcToday() {
    using namespace std::chrono;
    return static_cast<int32_t>(floor<days>(system_clock::now()).time_since_epoch().count());
}

std::optional<int32_t> ParseDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // With only digits left in these places, the stoi calls below cannot throw.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)),
        d = std::stoi(text.substr(8, 2));
    using namespace std::chrono;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // ok() turns down dates such as 2023-02-29; the year limit keeps parsed days from going
    // negative.
    if (!ymd.ok() || y < 1970) return std::nullopt;
    return static_cast<int32_t>(sys_days{ymd}.time_since_epoch().count());
}

std::string FormatDay(int32_t dayNumber) {
    using namespace std::chrono;
    year_month_day ymd{sys_days{days{dayNumber}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// The day fills the high 32 bits and the stream the low, and each step can be undone, so different
// pairs never share a seed. Changing a constant changes every day's draws.
uint64_t DaySeed(int32_t day, uint32_t stream) {
    // splitmix64: neighbouring days and streams give unrelated seeds.
    uint64_t z =
        (static_cast<uint64_t>(static_cast<uint32_t>(day)) << 32 | stream) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace kickback
