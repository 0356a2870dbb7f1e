// The daily world's calendar: whole UTC days, their dates, and the seeds every player's copy of
// the game draws a day's world and loadout from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kickback {

// Today, as whole UTC days since 1970-01-01.
int32_t UtcToday();
// "YYYY-MM-DD" to a day; nothing for anything else (or a date that does not exist).
std::optional<int32_t> ParseDay(const std::string& text);
std::string FormatDay(int32_t day);
// A seed for one stream of a day's world: every player's copy of the game agrees on it.
uint64_t DaySeed(int32_t day, uint32_t stream);

}  // namespace kickback
